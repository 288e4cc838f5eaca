#pragma once

#include "components/StoreFailureNote.h"

namespace korvane {

class WatchlistMonitor;

/// The price check's failure where its time is shown: what the last check could not find out and
/// why, until a check gets every answer. Try Again, where offered, starts a check; it waits while
/// one runs.
class PriceCheckFailureNote : public StoreFailureNote
{
    Q_OBJECT

public:
    PriceCheckFailureNote(WatchlistMonitor& monitor, bool retryable, QWidget* parent = nullptr);

    /// A page's body: the note, with Try Again, above `content`, which takes the rest of the height.
    static QWidget* above(QWidget* content, WatchlistMonitor& monitor);

private:
    void follow();

    WatchlistMonitor& m_monitor;
};

} // namespace korvane
