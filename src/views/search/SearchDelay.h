#pragma once

#include <QCoroTask>
#include <QObject>
#include <chrono>
#include <functional>

namespace korvane {

/// The pause a search waits after the last change of what it searches for. A function so that
/// tests can hand in a clock that moves only when told; it resumes on the main thread.
using SearchDelay = std::function<QCoro::Task<>(std::chrono::milliseconds)>;

/// Waits on a timer of the main thread's event loop. When `lifetime` (the application, by default)
/// ends first, the wait resumes only to unwind (OwnerGone): nothing after it runs and the waiting
/// search's frame is freed rather than left suspended for good.
SearchDelay timerDelay(QObject* lifetime = nullptr);

/// The query as a search term: spaces and tabs (every horizontal white space) trimmed at both
/// ends; line breaks stay.
std::string searchTerm(const std::string& query);

/// True when the term is too short to search: fewer than two user-perceived characters.
bool isShortTerm(const std::string& term);

} // namespace korvane
