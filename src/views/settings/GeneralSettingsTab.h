#pragma once

#include "app/PageContext.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QProgressBar;

namespace korvane {

/// The General tab: storefront and platform, the NEW badge, rank changes, update activity, the
/// application's updates, the sample library, the welcome screen again, and the tray and taskbar
/// icons. Main thread.
class GeneralSettingsTab : public QWidget
{
    Q_OBJECT

public:
    /// `confirmRemoval` asks "Remove all library data?" (the settings window owns that dialog).
    GeneralSettingsTab(const PageContext& context, std::function<void()> confirmRemoval, QWidget* parent = nullptr);

    /// "1 month", "2 months", …, "1 year" for the months a NEW badge lasts.
    static QString monthsTitle(int months);

    /// The sample caption naming the storefront of `code` (the table's first when it has none).
    static QString sampleCaption(const std::string& code);

    /// Starts a sample load for the current storefront and platform; when it brings comparison
    /// picks, they replace the comparison list.
    void loadSample();

private:
    QWidget* browsingSection();
    QWidget* newAppsSection();
    QWidget* chartSection();
    QWidget* updatesSection();
    QWidget* sampleSection();
    QWidget* gettingStartedSection();
    QWidget* appearanceSection();
    void reload();
    void reloadUpdater();
    void reloadSample();
    void setHideDockIcon(bool hidden);
    void setShowTrayIcon(bool shown);

    PageContext m_context;
    std::function<void()> m_confirmRemoval;
    QCheckBox* m_showNewBadge = nullptr;
    QComboBox* m_newMonths = nullptr;
    QLabel* m_newCaption = nullptr;
    QCheckBox* m_showRankChanges = nullptr;
    QLabel* m_rankCaption = nullptr;
    QCheckBox* m_autoUpdate = nullptr;
    QPushButton* m_checkUpdates = nullptr;
    QLabel* m_lastUpdateCheck = nullptr;
    /// What the last check could not read from the feed, automatic checks included.
    QLabel* m_updateFailure = nullptr;
    QPushButton* m_loadSample = nullptr;
    QPushButton* m_removeSample = nullptr;
    QProgressBar* m_sampleBusy = nullptr;
    QLabel* m_sampleStatus = nullptr;
    QLabel* m_sampleCaption = nullptr;
    QCheckBox* m_showTray = nullptr;
    QCheckBox* m_hideDock = nullptr;
    QLabel* m_dockCaption = nullptr;
};

} // namespace korvane
