#pragma once

#include "app/PageContext.h"

#include <QString>
#include <QWidget>
#include <array>

class QMessageBox;
class QTabWidget;

namespace korvane {

/// The settings window's content: four tabs, the one shown last remembered in "settingsTab", and
/// the confirmation that empties the library. Every control writes its setting at once. The window is
/// as high as the shown tab's content, and Escape or Ctrl+W closes it. Main thread.
class SettingsView : public QWidget
{
    Q_OBJECT

public:
    struct Tab
    {
        const char* tag;
        const char* label;
        const char* symbol;
    };

    /// The tabs in order; the tag is what "settingsTab" stores.
    static const std::array<Tab, 4>& tabs();

    explicit SettingsView(const PageContext& context, QWidget* parent = nullptr);
    ~SettingsView() override;

    /// The stored tab, "general" when none is stored.
    QString selectedTab() const;

    /// Shows the stored tab; an unknown tag shows General.
    void showStoredTab();

    QTabWidget& tabWidget() { return *m_tabs; }

    /// The window's fixed width and the height the shown tab's content takes at it.
    QSize preferredSize();

    /// Asks "Remove all library data?"; the confirmation while it is asked, else null.
    void confirmRemoveAllLibraryData();

    QMessageBox* removalConfirmation() const { return m_confirmation; }

    /// Empties the library through the sample-data service, then the comparison list. Runs to its
    /// end even when the window closes.
    void removeAllLibraryData();

    /// Shows or hides the taskbar entry (the tray-only mode); the one routine that changes it.
    static void applyDockIconPolicy(bool hidden);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void followTabHeight();
    int heightAroundPages();

    PageContext m_context;
    QTabWidget* m_tabs;
    QMessageBox* m_confirmation = nullptr;
};

} // namespace korvane
