/*
 * Runs a top-level window whose tabs each hold a NavigationStack with a loader page at the root.
 * makeStack builds a tab's content and ties its signals to showTitles, which renames tabs and
 * window when a path, a root page's title or the current tab changes. The AppRef a tab was opened
 * for sits on its stack widget, where refs and tabOf read it back. Close requests from the tab bar
 * and the menu both end in closeTab.
 */
#include "views/detail/windows/AppDetailWindow.h"

#include "app/PageContext.h"
#include "app/WindowLocator.h"
#include "components/AccessibleParts.h"
#include "components/MenuItemText.h"
#include "components/WindowPlacement.h"
#include "views/detail/AppDetailLoaderPage.h"
#include "views/detail/windows/DetailWindowMenuBar.h"
#include "views/shell/NavigationStack.h"
#include "views/shell/PushedPages.h"

#include <QEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace korvane {

namespace {

const char* const kRefProperty = "appRef";

} // namespace

AppDetailWindow::AppDetailWindow(const AppRef& ref, const PageContext& context, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_context(context)
    , m_tabs(new QTabWidget(this))
{
    setObjectName(QStringLiteral("appDetailWindow"));
    AccessibleParts::install();
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    WindowPlacement::openInside(*this, QSize(kPreferredWidth, kPreferredHeight), WindowLocator::find());
    m_tabs->setObjectName(QStringLiteral("detailTabs"));
    m_tabs->setDocumentMode(true);
    m_tabs->setTabsClosable(true);
    m_tabs->setMovable(true);
    m_tabs->setTabBarAutoHide(true);
    m_tabs->tabBar()->setAccessibleName(tr("Open apps"));
    // The tab bar takes the keyboard itself, and only while it shows: the tabs' frame would hand
    // Tab to the hidden bar of a window with one tab, where no key does anything.
    m_tabs->setFocusProxy(nullptr);
    m_tabs->setFocusPolicy(Qt::NoFocus);
    // The index is read when the command runs, so it closes whichever tab is current by then.
    m_menuBar = new DetailWindowMenuBar(
        context.appState, [this] { closeTab(m_tabs->currentIndex()); }, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setMenuBar(m_menuBar);
    layout->addWidget(m_tabs);
    connect(m_tabs, &QTabWidget::tabCloseRequested, this, &AppDetailWindow::closeTab);
    connect(m_tabs, &QTabWidget::currentChanged, this, &AppDetailWindow::showTitles);

    m_tabs->addTab(makeStack(ref), menuItemText(QString::fromStdString(ref.name)));
    showTitles();
}

void AppDetailWindow::addTab(const AppRef& ref)
{
    // With tabs 0 to 2 and tab 1 current, the new tab gets index 2 and the old tab 2 becomes 3.
    const int index =
        m_tabs->insertTab(m_tabs->currentIndex() + 1, makeStack(ref), menuItemText(QString::fromStdString(ref.name)));
    m_tabs->setCurrentIndex(index);
}

// Compares with the reference a tab was opened for, so pages pushed later on its stack do not
// count. The first match wins.
std::optional<int> AppDetailWindow::tabOf(const AppRef& ref) const
{
    const std::vector<AppRef> opened = refs();
    for (std::size_t i = 0; i < opened.size(); ++i) {
        if (opened[i] == ref) {
            return static_cast<int>(i);
        }
    }
    return std::nullopt;
}

void AppDetailWindow::showTab(int index)
{
    m_tabs->setCurrentIndex(index);
}

int AppDetailWindow::tabCount() const
{
    return m_tabs->count();
}

NavigationStack* AppDetailWindow::stack(int index) const
{
    return qobject_cast<NavigationStack*>(m_tabs->widget(index));
}

std::vector<AppRef> AppDetailWindow::refs() const
{
    std::vector<AppRef> opened;
    for (int i = 0; i < m_tabs->count(); ++i) {
        opened.push_back(m_tabs->widget(i)->property(kRefProperty).value<AppRef>());
    }
    return opened;
}

void AppDetailWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The event comes on losing activation as well; isActiveWindow() keeps the signal to the gain.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        emit activated();
    }
}

NavigationStack* AppDetailWindow::makeStack(const AppRef& ref)
{
    // The factory captures the PageContext itself by reference, not this window, so the context
    // must outlive the stack.
    const PageContext& context = m_context;
    auto* stack = new NavigationStack(
        [&context](const NavigationValue& value) { return makePushedPage(value, context); }, m_tabs);
    // Tabs can be dragged to a new place, so the reference travels with the widget rather than
    // being kept by index.
    stack->setProperty(kRefProperty, QVariant::fromValue(ref));
    auto* root = new AppDetailLoaderPage(ref, context);
    stack->setRoot(root);
    connect(stack, &NavigationStack::pathChanged, this, &AppDetailWindow::showTitles);
    connect(root, &QWidget::windowTitleChanged, this, &AppDetailWindow::showTitles);
    return stack;
}

void AppDetailWindow::closeTab(int index)
{
    QWidget* tab = m_tabs->widget(index);
    // With no current tab the menu passes -1, which has no widget.
    if (tab == nullptr) {
        return;
    }
    // The last tab is not removed: it goes with the window, which deletes itself on close.
    if (m_tabs->count() == 1) {
        close();
        return;
    }
    m_tabs->removeTab(index);
    // removeTab() takes the page out without deleting it. Deletion waits for the event loop, so
    // code of the page still on the call stack can finish.
    tab->deleteLater();
}

void AppDetailWindow::nameCloseButton(int index, const QString& title)
{
    // The style decides which side carries the close button, so both are tried.
    for (const auto side : {QTabBar::LeftSide, QTabBar::RightSide}) {
        if (QWidget* button = m_tabs->tabBar()->tabButton(index, side)) {
            button->setAccessibleName(tr("Close %1").arg(title));
        }
    }
}

// Each tab is named by the page on top of its stack; the window by the current tab's.
void AppDetailWindow::showTitles()
{
    for (int i = 0; i < m_tabs->count(); ++i) {
        if (const Page* page = stack(i)->currentPage()) {
            const QString title = page->title();
            m_tabs->setTabText(i, menuItemText(title));
            m_tabs->setTabToolTip(i, title);
            nameCloseButton(i, title);
        }
    }
    // A window title takes no mnemonics: the name as it is, not the tab's escaped text.
    const Page* shown = m_tabs->currentIndex() >= 0 ? stack(m_tabs->currentIndex())->currentPage() : nullptr;
    setWindowTitle(shown != nullptr ? shown->title() : QString());
}

} // namespace korvane
