#include "app/KorvaneApp.h"

#include "app/AppDefaults.h"
#include "app/AppIcon.h"
#include "app/AppSignals.h"
#include "app/AppState.h"
#include "app/Services.h"
#include "app/SingleInstance.h"
#include "app/StoreWorker.h"
#include "app/SystemTray.h"
#include "app/TrayOnlyMode.h"
#include "app/WidgetLocale.h"
#include "app/WindowLocator.h"
#include "components/AppStyle.h"
#include "components/ControlKeys.h"
#include "components/KeyboardPlace.h"
#include "components/PlainTextWidgets.h"
#include "components/SaveFailureAlert.h"
#include "components/WindowPlacement.h"
#include "platform/HttpCache.h"
#include "platform/SettingsKeys.h"
#include "platform/Store.h"
#include "views/detail/windows/DetailWindowMenuBar.h"
#include "views/detail/windows/DetailWindows.h"
#include "views/menus/AppCommands.h"
#include "views/menus/QuitCommand.h"
#include "views/menus/TrayIcon.h"
#include "views/myapps/ApplicationsFolderDialog.h"
#include "views/screenshots/ScreenshotViewer.h"
#include "views/settings/SettingsView.h"
#include "views/settings/UpdateAnnouncer.h"
#include "views/shell/Destinations.h"
#include "views/shell/MainWindow.h"
#include "views/shell/StartFailureAlert.h"

#include <QApplication>
#include <QMessageBox>
#include <algorithm>
#include <iostream>
#include <string>

namespace korvane {

namespace {

// In the order of the start-up: the shared HTTP cache serves every client built after it, then the store.
std::unique_ptr<Store> installHttpCacheAndOpenStore()
{
    HttpCache::installShared(std::make_shared<HttpCache>());
    return std::make_unique<Store>(Store::open());
}

} // namespace

KorvaneApp::KorvaneApp(QObject* parent)
    : QObject(parent)
    , m_defaults(std::make_unique<AppDefaults>())
    , m_store(installHttpCacheAndOpenStore())
    , m_appState(std::make_unique<AppState>(*m_defaults))
    , m_services(std::make_unique<Services>(*m_defaults, *m_store, QDBusConnection::sessionBus(),
                                            std::make_unique<BootClockTimer>(), ApplicationsFolderDialog::choose))
    , m_signals(std::make_unique<AppSignals>())
    , m_pageContext(PageContext::make(*m_appState, *m_services, *m_signals))
    , m_saveFailures(std::make_unique<SaveFailureAlert>(m_services->storeWorker()))
    , m_commands(std::make_unique<AppCommands>(*m_appState, *m_signals,
                                               AppCommands::Actions{[this] { showSettings(); }, [this] { quit(); },
                                                                    &m_services->updater(), &m_services->storeWorker(),
                                                                    m_saveFailures.get()}))
{
    m_saveFailures->tellSettingsOf(*m_defaults);
    // Before the first window: a widget takes Qt's default locale when it is made.
    WidgetLocale::install();
    AppStyle::install();
    KeyboardPlace::install();
    ControlKeys::install();
    PlainTextWidgets::install();
    m_detailWindows = std::make_unique<DetailWindows>(*m_pageContext);
    m_detailWindows->install();
    // An app's window answers the application's commands too, as the main window does.
    m_detailWindows->setMenuFiller([this](DetailWindowMenuBar& bar) {
        m_commands->installInAppWindow(bar, bar.fileMenu(), Destinations::standard(), m_pageContext->storeWorker);
    });
    // Before a main window has started, none has left its opener behind.
    WindowLocator::rememberOpenWindow([this] { openMainWindow(); });
    // Made before the updater's first check can end: the automatic check at launch is announced too.
    m_updateAnnouncer = std::make_unique<UpdateAnnouncer>(m_services->updater());
    m_quitCommand = std::make_unique<QuitCommand>(
        m_services->storeWorker(), *m_signals, *m_saveFailures, [] { QApplication::quit(); },
        [this] { quitWithChangesLeft(); });
    connect(m_quitCommand.get(), &QuitCommand::stayed, this, &KorvaneApp::keepAWindowOpen);
    connect(m_defaults.get(), &AppDefaults::changed, this, &KorvaneApp::followSettings);
    connect(m_signals.get(), &AppSignals::openSettings, this, &KorvaneApp::showSettings);
    followSettings();
}

KorvaneApp::~KorvaneApp()
{
    // The work still running (a price check, a chart recording, a change the user quit without)
    // gives up on a store another program holds, and on the App Store's answer, rather than keep the
    // ended application alive.
    m_store->abandonWaits();
    m_transfersAbandoned.emplace();
    // Windows hold references to the state and the services (the screenshot windows to the image
    // loader): they go first.
    QList<QPointer<QWidget>> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<MainWindow*>(widget) != nullptr || qobject_cast<ScreenshotViewer*>(widget) != nullptr) {
            windows.append(widget);
        }
    }
    qDeleteAll(windows);
    // The remembered way to open a window would call into this application.
    WindowLocator::rememberOpenWindow({});
    m_detailWindows.reset();
    delete m_settings;
}

int KorvaneApp::run(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvane"));
    QApplication::setApplicationDisplayName(QStringLiteral("Korvane"));
    QApplication::setWindowIcon(AppIcon::make());

    SingleInstance instance;
    switch (instance.claimOrHandOver()) {
    case SingleInstance::Launch::running:
        break;
    case SingleInstance::Launch::handedOver:
        return 0;
    case SingleInstance::Launch::unanswered: {
        // Started from the desktop, the user never sees the standard error.
        const QString reason = tr("Another Korvane is running but did not answer. Close it, or wait until it "
                                  "has ended, and start Korvane again.");
        std::cerr << "korvane: another Korvane window is running but did not answer.\n";
        StartFailureAlert::exec(reason);
        return 1;
    }
    }
    std::unique_ptr<KorvaneApp> opened = open();
    if (!opened) {
        return 1;
    }
    KorvaneApp& app = *opened;
    app.answerLaunches(instance);
    app.openMainWindow();
    instance.listen();
    return QApplication::exec();
}

std::unique_ptr<KorvaneApp> KorvaneApp::open()
{
    try {
        return std::make_unique<KorvaneApp>();
    } catch (const std::invalid_argument& error) {
        // A store address override in the environment that cannot be used.
        std::cerr << "korvane: " << error.what() << "\n";
    } catch (const std::exception& error) {
        // Without its store the application cannot run: it stops before its main window opens.
        const std::string reason = std::string("Failed to create model container: ") + error.what();
        std::cerr << reason << "\n";
        StartFailureAlert::exec(QString::fromStdString(reason));
    }
    return nullptr;
}

MainWindow& KorvaneApp::openMainWindow()
{
    auto* window = qobject_cast<MainWindow*>(WindowLocator::find());
    if (window == nullptr) {
        window = new MainWindow(
            *m_pageContext, *m_commands, [this] { launchTask(); }, [this] { openMainWindow(); },
            Destinations::standard());
        WindowPlacement::openInside(*window, QSize(MainWindow::kPreferredWidth, MainWindow::kPreferredHeight), nullptr);
    }
    if (window->isMinimized()) {
        window->showNormal();
    }
    window->show();
    window->raise();
    window->activateWindow();
    return *window;
}

void KorvaneApp::answerLaunches(SingleInstance& instance)
{
    connect(&instance, &SingleInstance::showRequested, this, [this] {
        // A start while Quit waits wants the application: it stays rather than end with the start's
        // window unopened. The window first, so that what Quit held back is told over it.
        openMainWindow();
        m_quitCommand->callOff();
    });
    // Once Quit has decided, a start is no longer told of a window that is about to go.
    connect(m_signals.get(), &AppSignals::quitting, &instance, &SingleInstance::stopAnswering);
}

void KorvaneApp::bringWindowForward()
{
    WindowLocator::bringForward();
}

void KorvaneApp::launchTask()
{
    TrayOnlyMode::apply(m_defaults->boolean(SettingsKeys::hideDockIcon));
    m_services->start();
}

void KorvaneApp::showSettings()
{
    // A closed window is on its way out (it deletes itself on close) and would go while shown
    // again: a new one takes its place.
    if (m_settings != nullptr && !m_settings->isVisible()) {
        m_settings->deleteLater();
        m_settings = nullptr;
    }
    if (m_settings == nullptr) {
        auto* settings = new SettingsView(*m_pageContext);
        settings->setAttribute(Qt::WA_DeleteOnClose);
        settings->setWindowFlag(Qt::Window);
        WindowPlacement::openInside(*settings, settings->preferredSize(), WindowLocator::find());
        m_settings = settings;
    }
    m_settings->show();
    m_settings->raise();
    m_settings->activateWindow();
}

void KorvaneApp::followSettings()
{
    const bool showTray = m_defaults->boolean(SettingsKeys::showMenuBarExtra);
    if (showTray && !m_tray) {
        m_tray =
            std::make_unique<TrayIcon>(TrayIcon::Actions{[this] { bringWindowForward(); }, [this] { showSettings(); },
                                                         [this] {
                                                             quit();
                                                         }},
                                       m_pageContext->storeWorker, m_pageContext->monitor, m_pageContext->notifier);
        // The tray's menu starts the services as well, whichever comes first.
        m_services->start();
    } else if (!showTray && m_tray) {
        m_tray.reset();
    }
    // With a tray icon, or in tray-only mode, closing the last window keeps the application running;
    // on a desktop without a tray nothing would be left to come back through.
    const bool keptInTray = SystemTray::isAvailable() && (showTray || m_defaults->boolean(SettingsKeys::hideDockIcon));
    QApplication::setQuitOnLastWindowClosed(!keptInTray);
}

void KorvaneApp::keepAWindowOpen()
{
    // Staying after the last window closed: without a window or a tray icon nothing would lead back.
    if (!QApplication::quitOnLastWindowClosed()) {
        return;
    }
    const QWidgetList windows = QApplication::topLevelWidgets();
    const bool windowLeft = std::any_of(windows.begin(), windows.end(), [](const QWidget* window) {
        return WindowLocator::isOwnWindow(*window) && window->isVisible() &&
               qobject_cast<const QMessageBox*>(window) == nullptr;
    });
    if (!windowLeft) {
        openMainWindow();
    }
}

void KorvaneApp::quit()
{
    m_quitCommand->request();
}

void KorvaneApp::quitWithChangesLeft()
{
    m_services->storeWorker().abandon();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        window->hide();
    }
    m_tray.reset();
    QApplication::quit();
}

} // namespace korvane
