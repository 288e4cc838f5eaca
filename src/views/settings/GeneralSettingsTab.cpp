/*
 * Builds the sections of the General tab once and then keeps them in step with the stored
 * settings, the updater and the sample data service. A control writes its change to the defaults
 * or to a service, and their signals lead back to reload(), reloadUpdater() or reloadSample(),
 * which show the current state. Where showing a value would fire a control's own handler, the
 * control's signals are blocked, so that displaying a setting does not write it. The reload
 * functions use the widget pointers without a check, so the sections have to exist before the
 * first reload or connected signal.
 */
#include "views/settings/GeneralSettingsTab.h"

#include "app/AppDefaults.h"
#include "app/AppState.h"
#include "app/CompareEntry.h"
#include "app/DemoDataService.h"
#include "app/DesktopTexts.h"
#include "app/SystemTray.h"
#include "app/UpdaterService.h"
#include "components/Formatters.h"
#include "components/KeyboardPlace.h"
#include "models/Storefront.h"
#include "platform/SettingsKeys.h"
#include "views/settings/FormText.h"
#include "views/settings/SettingsView.h"
#include "views/settings/StorePickers.h"
#include "views/settings/UpdateActivitySettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvane {

namespace {

// A stored number of months outside this list is kept, but the picker then shows no row.
constexpr int kMonthChoices[] = {1, 2, 3, 6, 12};

// The load belongs to the service and outlives the window; it reads the state again when it ends.
QCoro::Task<> loadSampleData(DemoDataService& demo, AppState& state)
{
    // A load turned away keeps the comparison the user has, even when an earlier load left picks.
    // The picks are compared in the storefront they were loaded for, even when the window switched meanwhile.
    const std::string country = state.country();
    const Platform platform = state.platform();
    // `demo` and `state` are references held across this wait, so both objects have to outlive the
    // load. The tab is not used afterwards and may be gone by then.
    const bool built = co_await demo.loadSampleData(country, platform);
    // An empty pick list stops here too: handing it on would clear the comparison the user has.
    if (!built || demo.comparePicks().empty()) {
        co_return;
    }
    std::vector<CompareEntry> entries;
    for (const ITunesApp& pick : demo.comparePicks()) {
        entries.push_back(CompareEntry{pick, platform, country});
    }
    state.setCompareSelection(std::move(entries));
}

// The line joins the column at once and is owned through it, so the callers only add widgets to
// what they get back.
QHBoxLayout* row(QVBoxLayout* column)
{
    auto* line = new QHBoxLayout;
    column->addLayout(line);
    return line;
}

} // namespace

// The handlers below keep using the objects reached through `context`, so these have to outlive
// the tab. `confirmRemoval` is stored and called later without a check, so it must hold a
// function.
GeneralSettingsTab::GeneralSettingsTab(const PageContext& context, std::function<void()> confirmRemoval,
                                       QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_confirmRemoval(std::move(confirmRemoval))
{
    setObjectName(QStringLiteral("generalTab"));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(12);
    layout->addWidget(browsingSection());
    layout->addWidget(newAppsSection());
    layout->addWidget(chartSection());
    layout->addWidget(new UpdateActivitySettings(context.appState.defaults(), this));
    layout->addWidget(updatesSection());
    layout->addWidget(sampleSection());
    layout->addWidget(gettingStartedSection());
    layout->addWidget(appearanceSection());
    layout->addStretch();

    // One slot serves whichever setting changed: reload() reads the badge, rank and icon settings
    // together, so a change made in another place shows here as well.
    connect(&context.appState.defaults(), &AppDefaults::changed, this, &GeneralSettingsTab::reload);
    // A switch whose change could not be stored shows the stored value again.
    connect(&context.appState.defaults(), &AppDefaults::notStored, this, &GeneralSettingsTab::reload);
    // The sample caption names the current storefront, so it has to be written again when the
    // country changes. The platform does not occur in it.
    connect(&context.appState, &AppState::countryChanged, this, &GeneralSettingsTab::reloadSample);
    auto& demo = context.demo;
    // The loop works because the three signals share one signature; a signal with other parameters
    // would need its own connect().
    for (const auto signal :
         {&DemoDataService::isWorkingChanged, &DemoDataService::progressChanged, &DemoDataService::lastResultChanged}) {
        connect(&demo, signal, this, &GeneralSettingsTab::reloadSample);
    }
    auto& updater = context.updater;
    for (const auto signal :
         {&UpdaterService::canCheckForUpdatesChanged, &UpdaterService::automaticallyChecksForUpdatesChanged,
          &UpdaterService::lastUpdateCheckDateChanged, &UpdaterService::lastResultChanged}) {
        connect(&updater, signal, this, &GeneralSettingsTab::reloadUpdater);
    }
    // The sections leave switches unchecked and several labels empty. These calls give them their
    // first texts and states, and so come after the last section is built.
    reload();
    reloadUpdater();
    reloadSample();
}

QString GeneralSettingsTab::monthsTitle(int months)
{
    // Only 12 is named as a year: 6 gives "6 months", and 24 would give "24 months".
    if (months == 12) {
        return tr("1 year");
    }
    return FormText::counted(months, tr("%1 month"), tr("%1 months"));
}

QString GeneralSettingsTab::sampleCaption(const std::string& code)
{
    const auto& table = Storefront::all();
    const auto found =
        std::find_if(table.begin(), table.end(), [&](const Storefront& storefront) { return storefront.code == code; });
    // An unknown code takes the name of the table's first entry, which requires the table to have
    // at least one.
    const std::string& name = found != table.end() ? found->name : table.front().name;
    return tr("Fills the Watchlist, Collections, Saved Searches, My Apps, Compare and Alerts with real apps from the "
              "%1 charts, so every screen has something to show. Prices, drops and alert history are the real "
              "published figures — nothing is invented.")
        .arg(QString::fromStdString(name));
}

// Both pickers stay local variables because the reload functions do not touch them: StorePickers
// fills them and ties them to the application state.
QWidget* GeneralSettingsTab::browsingSection()
{
    QVBoxLayout* column = nullptr;
    QGroupBox* box = FormText::section(tr("Browsing"), column, this);
    auto* form = new QFormLayout;
    auto* storefront = new QComboBox(box);
    storefront->setObjectName(QStringLiteral("storefrontPicker"));
    StorePickers::fillStorefronts(*storefront, QStringLiteral(" "));
    StorePickers::bindStorefront(*storefront, m_context.appState);
    auto* platform = new QComboBox(box);
    platform->setObjectName(QStringLiteral("platformPicker"));
    StorePickers::fillPlatforms(*platform);
    StorePickers::bindPlatform(*platform, m_context.appState);
    form->addRow(tr("Storefront"), storefront);
    form->addRow(tr("Default platform"), platform);
    column->addLayout(form);
    return box;
}

QWidget* GeneralSettingsTab::newAppsSection()
{
    QVBoxLayout* column = nullptr;
    QGroupBox* box = FormText::section(tr("New Apps"), column, this);
    m_showNewBadge = new QCheckBox(tr("Show NEW badge"), box);
    m_newMonths = new QComboBox(box);
    m_newMonths->setObjectName(QStringLiteral("newAppMonthsPicker"));
    m_newMonths->setAccessibleName(tr("Mark apps as new for"));
    for (const int months : kMonthChoices) {
        // The number travels as item data, apart from the translated text. The handler below
        // stores it, and reload() finds the row by it.
        m_newMonths->addItem(monthsTitle(months), months);
    }
    m_newCaption = FormText::label({}, FormText::Role::caption, FormText::Tone::secondary, box);
    auto* form = new QFormLayout;
    form->addRow(tr("Mark apps as new for"), m_newMonths);
    column->addWidget(m_showNewBadge);
    column->addLayout(form);
    column->addWidget(m_newCaption);
    auto& defaults = m_context.appState.defaults();
    // `defaults` is a local reference, but the capture refers to the AppDefaults object behind it,
    // so the handler stays valid after this method returns.
    connect(m_showNewBadge, &QCheckBox::toggled, this,
            [&defaults](bool on) { defaults.setBoolean(SettingsKeys::showNewBadge.key, on); });
    connect(m_newMonths, &QComboBox::currentIndexChanged, this, [this, &defaults](int index) {
        // The index is -1 when no row is selected. Without this check itemData() would give an
        // empty value, and 0 months would be stored.
        if (index >= 0) {
            defaults.set(SettingsKeys::newAppMonths.key, m_newMonths->itemData(index).toInt());
        }
    });
    return box;
}

QWidget* GeneralSettingsTab::chartSection()
{
    QVBoxLayout* column = nullptr;
    QGroupBox* box = FormText::section(tr("Chart Movement"), column, this);
    m_showRankChanges = new QCheckBox(tr("Show rank changes"), box);
    // Created empty because the wording depends on the switch; reload() writes it.
    m_rankCaption = FormText::label({}, FormText::Role::caption, FormText::Tone::secondary, box);
    column->addWidget(m_showRankChanges);
    column->addWidget(m_rankCaption);
    auto& defaults = m_context.appState.defaults();
    connect(m_showRankChanges, &QCheckBox::toggled, this,
            [&defaults](bool on) { defaults.setBoolean(SettingsKeys::showRankChanges.key, on); });
    return box;
}

QWidget* GeneralSettingsTab::updatesSection()
{
    QVBoxLayout* column = nullptr;
    QGroupBox* box = FormText::section(tr("Updates"), column, this);
    m_autoUpdate = new QCheckBox(tr("Check for updates automatically"), box);
    m_checkUpdates = new QPushButton(tr("Check Now"), box);
    m_checkUpdates->setObjectName(QStringLiteral("checkUpdatesButton"));
    // Does not wrap, as it shares a row with the button and the stretch behind it.
    m_lastUpdateCheck = FormText::label({}, FormText::Role::caption, FormText::Tone::secondary, box, false);
    m_lastUpdateCheck->setObjectName(QStringLiteral("lastUpdateCheck"));
    column->addWidget(m_autoUpdate);
    QHBoxLayout* line = row(column);
    line->addWidget(m_checkUpdates);
    line->addWidget(m_lastUpdateCheck);
    line->addStretch();
    // An automatic check that failed is told here, where the user looks for updates.
    m_updateFailure = FormText::label({}, FormText::Role::caption, FormText::Tone::secondary, box);
    m_updateFailure->setObjectName(QStringLiteral("updateCheckFailure"));
    column->addWidget(m_updateFailure);
    // Read once while the section is built: reloadUpdater() does not rewrite this caption, so a
    // feed set later would not show in an open tab.
    const auto host = m_context.updater.feedHost();
    // Our updater only reads a feed and points at the download: the caption says what it does.
    column->addWidget(FormText::label(
        host ? tr("Updates are looked up at %1. Korvane shows where to get a newer version and installs nothing by "
                  "itself.")
                   .arg(*host)
             : tr("No update feed is set, so Korvane cannot look for updates."),
        FormText::Role::caption, FormText::Tone::secondary, box));
    // This switch goes to the updater and not to the defaults, so its state comes back through
    // reloadUpdater() instead of reload().
    connect(m_autoUpdate, &QCheckBox::toggled, this,
            [this](bool on) { m_context.updater.setAutomaticallyChecksForUpdates(on); });
    connect(m_checkUpdates, &QPushButton::clicked, this, [this] { m_context.updater.checkForUpdates(); });
    return box;
}

QWidget* GeneralSettingsTab::sampleSection()
{
    QVBoxLayout* column = nullptr;
    QGroupBox* box = FormText::section(tr("Sample Data"), column, this);
    m_loadSample = new QPushButton(box);
    m_loadSample->setObjectName(QStringLiteral("loadSampleButton"));
    m_removeSample = new QPushButton(tr("Remove Sample Data…"), box);
    m_removeSample->setObjectName(QStringLiteral("removeSampleButton"));
    KeyboardPlace::neverHandTo(*m_removeSample);
    m_sampleBusy = new QProgressBar(box);
    // A minimum and maximum of 0 put the bar into Qt's busy mode, which shows activity without a
    // percentage. The status label carries the actual progress text.
    m_sampleBusy->setRange(0, 0);
    m_sampleBusy->setMaximumWidth(60);
    m_sampleBusy->setMaximumHeight(8);
    m_sampleBusy->setTextVisible(false);
    // The bar shows no text, so this name is what a screen reader can announce.
    m_sampleBusy->setAccessibleName(tr("Working"));
    QHBoxLayout* line = row(column);
    line->addWidget(m_loadSample);
    line->addWidget(m_removeSample);
    line->addWidget(m_sampleBusy);
    line->addStretch();
    m_sampleStatus = FormText::label({}, FormText::Role::caption, FormText::Tone::primary, box);
    m_sampleStatus->setObjectName(QStringLiteral("sampleStatus"));
    m_sampleCaption = FormText::label({}, FormText::Role::caption, FormText::Tone::secondary, box);
    m_sampleCaption->setObjectName(QStringLiteral("sampleCaption"));
    column->addWidget(m_sampleStatus);
    column->addWidget(m_sampleCaption);
    connect(m_loadSample, &QPushButton::clicked, this, &GeneralSettingsTab::loadSample);
    // The click removes nothing by itself: it calls the function given to the constructor, which
    // asks the user first.
    connect(m_removeSample, &QPushButton::clicked, this, [this] { m_confirmRemoval(); });
    return box;
}

QWidget* GeneralSettingsTab::gettingStartedSection()
{
    QVBoxLayout* column = nullptr;
    QGroupBox* box = FormText::section(tr("Getting Started"), column, this);
    auto* again = new QPushButton(tr("Show Welcome Screen Again"), box);
    again->setObjectName(QStringLiteral("welcomeAgainButton"));
    QHBoxLayout* line = row(column);
    line->addWidget(again);
    line->addStretch();
    column->addWidget(
        FormText::label(tr("Re-runs the first-run setup, including the storefront picker and watchlist suggestions."),
                        FormText::Role::caption, FormText::Tone::secondary, box));
    // The button only clears the stored flag and opens no window here; showing the welcome screen
    // is left to the code that reads the flag.
    connect(again, &QPushButton::clicked, this,
            [this] { m_context.appState.defaults().setBoolean(SettingsKeys::hasOnboarded.key, false); });
    return box;
}

QWidget* GeneralSettingsTab::appearanceSection()
{
    QVBoxLayout* column = nullptr;
    QGroupBox* box = FormText::section(tr("Appearance"), column, this);
    m_showTray = new QCheckBox(DesktopTexts::text(DesktopTexts::kShowTrayIcon), box);
    m_showTray->setObjectName(QStringLiteral("showTrayIcon"));
    // The taskbar names in the texts and the dock names in the members and keys mean the same
    // setting, hideDockIcon.
    m_hideDock = new QCheckBox(DesktopTexts::text(DesktopTexts::kHideTaskbarIcon), box);
    m_hideDock->setObjectName(QStringLiteral("hideTaskbarIcon"));
    m_dockCaption = FormText::label({}, FormText::Role::caption, FormText::Tone::secondary, box);
    m_dockCaption->setObjectName(QStringLiteral("taskbarCaption"));
    column->addWidget(m_showTray);
    column->addWidget(m_hideDock);
    column->addWidget(m_dockCaption);
    // These two switches go through methods instead of writing straight to the defaults, because
    // changing one can require changing the other.
    connect(m_showTray, &QCheckBox::toggled, this, &GeneralSettingsTab::setShowTrayIcon);
    connect(m_hideDock, &QCheckBox::toggled, this, &GeneralSettingsTab::setHideDockIcon);
    return box;
}

// Hiding the taskbar icon needs the tray icon as the way back, so the tray setting is stored as on
// first, and a failure there stops the hiding. With the tray off, hiding writes showMenuBarExtra =
// true and then hideDockIcon = true. Showing the taskbar icon again leaves the tray setting alone.
void GeneralSettingsTab::setHideDockIcon(bool hidden)
{
    auto& defaults = m_context.appState.defaults();
    if (hidden && !defaults.setBoolean(SettingsKeys::showMenuBarExtra.key, true)) {
        return;
    }
    // The policy is applied only after the value is stored, so the running program does not differ
    // from the setting it will read later.
    if (defaults.setBoolean(SettingsKeys::hideDockIcon.key, hidden)) {
        SettingsView::applyDockIconPolicy(hidden);
    }
}

void GeneralSettingsTab::setShowTrayIcon(bool shown)
{
    auto& defaults = m_context.appState.defaults();
    // Without the tray icon a hidden taskbar icon would leave no way back to a window: it returns.
    if (!shown && defaults.boolean(SettingsKeys::hideDockIcon)) {
        // The taskbar icon comes back before the tray icon goes. If that cannot be stored, the
        // method ends with the tray setting untouched, so the stored pair still leaves one icon.
        // With the taskbar icon hidden, switching the tray off writes hideDockIcon = false,
        // applies it, and then writes showMenuBarExtra = false.
        if (!defaults.setBoolean(SettingsKeys::hideDockIcon.key, false)) {
            return;
        }
        SettingsView::applyDockIconPolicy(false);
    }
    defaults.setBoolean(SettingsKeys::showMenuBarExtra.key, shown);
}

void GeneralSettingsTab::loadSample()
{
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle, so closing the tab does not stop the load.
    loadSampleData(m_context.demo, m_context.appState);
}

void GeneralSettingsTab::reload()
{
    const auto& defaults = m_context.appState.defaults();
    const bool badge = defaults.boolean(SettingsKeys::showNewBadge);
    // Read as an optional number, so a missing entry gives the key's fallback.
    const long long months =
        defaults.defaults().integer(SettingsKeys::newAppMonths.key).value_or(SettingsKeys::newAppMonths.fallback);
    {
        // setChecked() and setCurrentIndex() would otherwise fire the handlers, which write to the
        // defaults and so could bring on another reload. The inner scope lifts the blocking as
        // soon as both controls are set.
        const QSignalBlocker a(m_showNewBadge);
        const QSignalBlocker b(m_newMonths);
        m_showNewBadge->setChecked(badge);
        // Clamping comes before the cast because a large number could wrap into a valid row:
        // 4294967297 would become 1 and show "1 month". Clamped to 1000 it matches no row,
        // findData() returns -1 and the picker stays blank. A negative number becomes 0, which has
        // no row either.
        m_newMonths->setCurrentIndex(m_newMonths->findData(static_cast<int>(std::clamp<long long>(months, 0, 1000))));
    }
    // The period has no effect while the badge is off, so its picker is disabled as well as faded.
    FormText::setDimmed(m_newMonths, !badge);
    m_newCaption->setText(badge ? tr("Apps first released within this period get a NEW badge in charts and search "
                                     "results.")
                                : tr("The NEW badge is hidden in charts, search results and app lists. Release dates "
                                     "are still shown on each app's detail page."));

    const bool ranks = defaults.boolean(SettingsKeys::showRankChanges);
    {
        const QSignalBlocker blocker(m_showRankChanges);
        m_showRankChanges->setChecked(ranks);
    }
    m_rankCaption->setText(ranks ? tr("Charts mark how far each app has moved since the last day you opened that "
                                      "chart. Apple publishes only an app's current position, so this is built from "
                                      "rankings Korvane has recorded — a chart you haven't opened before has nothing "
                                      "to compare against.")
                                 : tr("Charts show positions only, with no movement arrows."));

    // Without a tray on the desktop the taskbar icon is not offered for hiding (and is not hidden).
    const bool trayAvailable = SystemTray::isAvailable();
    // Only the display is overridden: a stored hideDockIcon = true stays stored while there is no
    // tray, and the switch shows it again on a reload that finds one.
    const bool hidden = trayAvailable && defaults.boolean(SettingsKeys::hideDockIcon);
    {
        const QSignalBlocker a(m_showTray);
        const QSignalBlocker b(m_hideDock);
        // Shows the stored choice even when the desktop has no tray; only the switch for hiding
        // the taskbar icon depends on that.
        m_showTray->setChecked(defaults.boolean(SettingsKeys::showMenuBarExtra));
        m_hideDock->setChecked(hidden);
    }
    m_hideDock->setEnabled(trayAvailable);
    // The missing tray is tested first, as it explains why the switch is disabled; the other two
    // captions apply only when a tray exists.
    m_dockCaption->setText(DesktopTexts::text(!trayAvailable ? DesktopTexts::kTrayNeededCaption
                                              : hidden       ? DesktopTexts::kTaskbarHiddenCaption
                                                             : DesktopTexts::kTaskbarShownCaption));
}

void GeneralSettingsTab::reloadUpdater()
{
    auto& updater = m_context.updater;
    {
        // Keeps the shown state from being sent back to the updater as if the user had chosen it.
        const QSignalBlocker blocker(m_autoUpdate);
        m_autoUpdate->setChecked(updater.automaticallyChecksForUpdates());
    }
    m_checkUpdates->setEnabled(updater.canCheckForUpdates());
    const auto last = updater.lastUpdateCheckDate();
    // Hidden until there is a date. The relative time is worked out at this moment and does not
    // advance until the next reload.
    m_lastUpdateCheck->setVisible(last.has_value());
    if (last) {
        m_lastUpdateCheck->setText(tr("Last checked %1").arg(Formatters::namedRelativeTime(*last)));
    }
    const auto outcome = updater.lastOutcome();
    // Only these two outcomes count as failures here; the result text of another outcome is not
    // shown in this label.
    const bool failed = outcome == UpdateCheckOutcome::unreachableFeed || outcome == UpdateCheckOutcome::brokenFeed;
    // A failure without a text keeps the label hidden, so no empty line appears.
    m_updateFailure->setVisible(failed && updater.lastResult());
    m_updateFailure->setText(failed ? updater.lastResult().value_or(QString()) : QString());
}

void GeneralSettingsTab::reloadSample()
{
    const auto& demo = m_context.demo;
    const bool working = demo.isWorking();
    m_loadSample->setText(working ? tr("Working…") : tr("Load Sample Data"));
    // Both buttons are off while the service works, so neither a second load nor a removal can be
    // started from this tab meanwhile.
    m_loadSample->setEnabled(!working);
    m_removeSample->setEnabled(!working);
    m_sampleBusy->setVisible(working);
    // Progress takes precedence, so the result of an earlier run does not cover the current one.
    // With neither present, the label is emptied and hidden.
    const auto& status = demo.progress() ? demo.progress() : demo.lastResult();
    m_sampleStatus->setText(status.value_or(QString()));
    m_sampleStatus->setVisible(status.has_value());
    // Names the storefront the next load would use, which may differ from the one an ongoing load
    // was started for.
    m_sampleCaption->setText(sampleCaption(m_context.appState.country()));
}

} // namespace korvane
