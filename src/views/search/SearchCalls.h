#pragma once

#include "app/Handoff.h"
#include "models/ITunesApp.h"

#include <string>
#include <vector>

class QObject;
class QThreadPool;

namespace korvane {

class AppDatabase;

/// The blocking calls that every store search makes after its answer, run on a pool. They are
/// wrapped here, outside the coroutines: their lambdas' copies then live in ordinary frames, which
/// the compiler handles reliably.
namespace SearchCalls {

/// Records the apps found in the storefront with their prices; back on the main thread while the
/// owner lives.
WorkerHandoff<Attempt<Done>> recordFound(QObject* owner, QThreadPool& pool, AppDatabase& store,
                                         std::vector<ITunesApp> apps, std::string country);

/// True when the caller's own cancellation, or a transfer cancelled under it, ended the call.
template <class T>
bool wasCancelled(const Attempt<T>& outcome)
{
    return outcome.cancelled || outcome.transportCode == TransportErrorCode::cancelled;
}

} // namespace SearchCalls

} // namespace korvane
