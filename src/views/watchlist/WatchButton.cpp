#include "views/watchlist/WatchButton.h"

#include "app/DesktopTexts.h"
#include "app/LiveQuery.h"
#include "app/StoreWorker.h"
#include "app/WatchlistActions.h"
#include "components/KeyboardPlace.h"
#include "components/Theme.h"
#include "components/TintedSymbol.h"
#include "components/ToolTipText.h"

#include <QEvent>
#include <QShortcut>
#include <QShowEvent>

namespace korvane {

namespace {

constexpr int kWatchSymbolSize = 16;

} // namespace

WatchButton::WatchButton(WatchedKeys& keys, QWidget* parent)
    : QToolButton(parent)
    , m_keys(keys)
{
    setObjectName(QStringLiteral("watchButton"));
    // It takes the app off the watchlist as readily as it adds it.
    KeyboardPlace::neverHandTo(*this);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setAutoRaise(true);
    // A shortcut of its own: the button's text sets the button's shortcut to its mnemonic.
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_D), this);
    connect(shortcut, &QShortcut::activated, this, [this] { toggle(); });
    connect(this, &QToolButton::clicked, this, [this] { toggle(); });
    // An entry added or removed elsewhere (a context menu, the watchlist, another window) shows
    // here too, so that a press never takes off an entry the button does not show.
    connect(&m_keys, &WatchedKeys::changed, this, &WatchButton::readWatched);
    showState();
}

void WatchButton::clearApp()
{
    setApp(ITunesApp{}, Platform::mac, std::string());
}

void WatchButton::setApp(const ITunesApp& app, Platform platform, const std::string& country)
{
    const bool sameEntry = app.trackId == m_app.trackId && country == m_country;
    m_app = app;
    m_platform = platform;
    m_country = country;
    if (!sameEntry) {
        readWatched();
    }
}

QCoro::Task<> WatchButton::toggle()
{
    // Until the keys are read the button does not know what a press would name.
    if (m_app.trackId == 0 || !m_keys.keys()) {
        co_return;
    }
    const bool watch = !m_watched;
    StoreWorker* worker = &m_keys.worker();
    const QString description = WatchedKeys::changeDescription(m_app, watch);
    auto changing = [worker, description, app = m_app, platform = m_platform, country = m_country,
                     watch](ModelContext& context) {
        return worker->commit(context, description,
                              [&](ModelContext& store) { WatchedKeys::change(store, app, platform, country, watch); });
    };
    const std::int64_t trackId = m_app.trackId;
    const std::string country = m_country;
    auto handOff = worker->handOff(this, description, changing);
    const bool saved = co_await handOff;
    if (trackId != m_app.trackId || country != m_country) {
        co_return;
    }
    if (saved) {
        m_watched = watch;
        showState();
    } else {
        // Not saved, and told so by the worker: show what the store holds.
        readWatched();
        m_keys.refresh();
    }
}

void WatchButton::readWatched()
{
    m_watched = m_keys.contains(m_app.trackId, m_country).value_or(false);
    showState();
}

void WatchButton::showState()
{
    const QString symbol = m_watched ? QStringLiteral("star.fill") : QStringLiteral("star");
    const QColor tint = m_watched ? Theme::starYellow(palette()) : Theme::primary(palette());
    setIcon(QIcon(tintedSymbol(symbol, tint, kWatchSymbolSize, devicePixelRatioF())));
    setText(m_watched ? tr("Watching") : tr("Watch"));
    // The help names the shortcut as this desktop writes it.
    const QString key = DesktopTexts::shortcut(QStringLiteral("D"));
    setToolTip(m_watched ? tr("Remove from watchlist (%1)").arg(key) : tr("Add to watchlist (%1)").arg(key));
    setAccessibleName(text());
    // Unavailable while the watchlist is not known; a read that failed says why, and the button
    // comes back with the next read that succeeds.
    const QString failure = m_keys.reads().failureText(tr("Couldn't read the watchlist: %1"));
    if (!failure.isEmpty()) {
        setToolTip(toolTipText(failure));
    }
    setAccessibleDescription(failure);
    setEnabled(m_keys.keys().has_value() && m_app.trackId != 0);
}

// Back on screen, e.g. when a page pushed above it is closed: the store may have changed meanwhile,
// also through another process.
void WatchButton::showEvent(QShowEvent* event)
{
    QToolButton::showEvent(event);
    if (!event->spontaneous()) {
        readWatched();
        m_keys.refresh();
    }
}

void WatchButton::changeEvent(QEvent* event)
{
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        showState();
    }
}

} // namespace korvane
