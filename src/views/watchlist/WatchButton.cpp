#include "views/watchlist/WatchButton.h"

#include "app/DesktopTexts.h"
#include "app/StoreWorker.h"
#include "app/WatchlistActions.h"
#include "components/Theme.h"
#include "components/TintedSymbol.h"

#include <QEvent>
#include <QShortcut>

namespace korvane {

namespace {

constexpr int kWatchSymbolSize = 16;

} // namespace

WatchButton::WatchButton(WatchedKeys& keys, QWidget* parent)
    : QToolButton(parent)
    , m_keys(keys)
{
    setObjectName(QStringLiteral("watchButton"));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setAutoRaise(true);
    // A shortcut of its own: the button's text sets the button's shortcut to its mnemonic.
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_D), this);
    connect(shortcut, &QShortcut::activated, this, [this] { toggle(); });
    connect(this, &QToolButton::clicked, this, [this] { toggle(); });
    connect(&m_keys, &WatchedKeys::changed, this, [this] {
        if (m_needsRead) {
            readWatched();
        }
    });
    showState();
}

void WatchButton::setApp(const ITunesApp& app, Platform platform, const std::string& country)
{
    const bool sameEntry = app.trackId == m_app.trackId && country == m_country;
    m_app = app;
    m_platform = platform;
    m_country = country;
    if (!sameEntry) {
        m_needsRead = true;
        readWatched();
    }
}

QCoro::Task<> WatchButton::toggle()
{
    if (m_app.trackId == 0) {
        co_return;
    }
    // The store decides: the entry may have been added or removed elsewhere since the button last read.
    auto toggling = [app = m_app, platform = m_platform, country = m_country](ModelContext& context) {
        return WatchlistActions::toggle(context, app, platform, country);
    };
    const std::int64_t trackId = m_app.trackId;
    const std::string country = m_country;
    auto handOff = m_keys.worker().handOff(this, toggling);
    const bool watched = co_await handOff;
    if (trackId != m_app.trackId || country != m_country) {
        co_return;
    }
    m_needsRead = false;
    m_watched = watched;
    showState();
}

void WatchButton::readWatched()
{
    m_needsRead = !m_keys.isLoaded();
    m_watched = m_keys.contains(m_app.trackId, m_country);
    showState();
}

void WatchButton::showState()
{
    const QString symbol = m_watched ? QStringLiteral("star.fill") : QStringLiteral("star");
    const QColor tint = m_watched ? Theme::yellow(palette()) : Theme::primary(palette());
    setIcon(QIcon(tintedSymbol(symbol, tint, kWatchSymbolSize, devicePixelRatioF())));
    setText(m_watched ? tr("Watching") : tr("Watch"));
    // The help names the shortcut as this desktop writes it.
    const QString key = DesktopTexts::shortcut(QStringLiteral("D"));
    setToolTip(m_watched ? tr("Remove from watchlist (%1)").arg(key) : tr("Add to watchlist (%1)").arg(key));
    setAccessibleName(text());
}

void WatchButton::changeEvent(QEvent* event)
{
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        showState();
    }
}

} // namespace korvane
