#pragma once

#include "models/AppRef.h"

#include <QWidget>
#include <optional>

class QTabWidget;

namespace korvane {

class DetailWindowMenuBar;
class NavigationStack;
struct PageContext;

/// A window of app detail pages, one tab per app opened in it. Each tab is a navigation stack whose
/// root loads its app by reference and above which the app's links push further pages. The tab bar
/// shows once a second tab joins; closing the last tab closes the window. At least 620 × 520. Its
/// File menu answers the commands of the app it shows.
class AppDetailWindow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMinimumWidth = 620;
    static constexpr int kMinimumHeight = 520;
    /// The size it opens at where the screen has room for it.
    static constexpr int kPreferredWidth = 900;
    static constexpr int kPreferredHeight = 760;

    /// A window with one tab for `ref`. It deletes itself when closed.
    AppDetailWindow(const AppRef& ref, const PageContext& context, QWidget* parent = nullptr);

    /// Adds a tab for `ref` right after the current one and shows it.
    void addTab(const AppRef& ref);

    /// The index of the tab whose root shows `ref`, if any.
    std::optional<int> tabOf(const AppRef& ref) const;

    void showTab(int index);

    int tabCount() const;

    /// The tab's navigation stack.
    NavigationStack* stack(int index) const;

    /// The reference each tab was opened for, in tab order.
    std::vector<AppRef> refs() const;

    QTabWidget& tabs() { return *m_tabs; }

    DetailWindowMenuBar& menuBar() { return *m_menuBar; }

signals:
    /// The window became the active one.
    void activated();

protected:
    void changeEvent(QEvent* event) override;

private:
    NavigationStack* makeStack(const AppRef& ref);
    void closeTab(int index);
    void showTitles();
    /// The tab's close button is a symbol alone: it is named for the tab it closes.
    void nameCloseButton(int index, const QString& title);

    const PageContext& m_context;
    QTabWidget* m_tabs;
    DetailWindowMenuBar* m_menuBar;
};

} // namespace korvane
