#pragma once

#include "models/ITunesApp.h"
#include "models/Platform.h"

#include <QCoroTask>
#include <QToolButton>
#include <string>

namespace korvane {

class WatchedKeys;

/// The toolbar toggle that puts the app of a page on the watchlist in one storefront or takes it
/// off (Ctrl+D). It shows what the store holds: it reads again when it is given another app or
/// storefront, when it is shown again and when the watchlist changes, wherever the change was made;
/// while the watchlist is not known it is disabled, and its help tells a read that failed.
class WatchButton : public QToolButton
{
    Q_OBJECT

public:
    /// `keys` must outlive the button.
    WatchButton(WatchedKeys& keys, QWidget* parent = nullptr);

    /// The app, platform and storefront the button is for; the watched state is read for them.
    void setApp(const ITunesApp& app, Platform platform, const std::string& country);

    /// No app to act on: the button is disabled until the next setApp.
    void clearApp();

    bool isWatched() const { return m_watched; }

    /// Does what the button says: "Watch" adds the entry (an entry already stored stays as it is),
    /// "Watching" takes it off; then shows what was stored, or, when it could not be saved, what
    /// the store holds. Nothing while the watchlist has not been read.
    QCoro::Task<> toggle();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void readWatched();
    void showState();

    WatchedKeys& m_keys;
    ITunesApp m_app;
    Platform m_platform = Platform::mac;
    std::string m_country;
    bool m_watched = false;
};

} // namespace korvane
