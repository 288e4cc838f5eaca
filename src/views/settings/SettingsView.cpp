#include "views/settings/SettingsView.h"

#include "app/AppDefaults.h"
#include "app/AppState.h"
#include "app/DemoDataService.h"
#include "app/TrayOnlyMode.h"
#include "components/AccessibleParts.h"
#include "components/AlertBox.h"
#include "components/IconTable.h"
#include "components/SheetPresenter.h"
#include "components/WindowPlacement.h"
#include "platform/SettingsKeys.h"
#include "views/settings/CommandLineSettingsView.h"
#include "views/settings/DetailLayoutSettingsView.h"
#include "views/settings/GeneralSettingsTab.h"
#include "views/settings/PriceAlertsSettingsTab.h"

#include <QAction>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace korvane {

namespace {

// A tab's form scrolls only where the screen is too low for it: it asks for the height its content
// takes at the width the window gives it, which a plain scroll area caps at a few lines.
class SettingsTabArea : public QScrollArea
{
public:
    explicit SettingsTabArea(QWidget* content)
    {
        setWidget(content);
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        // The form's own controls take the keyboard, and the area scrolls to each.
        setFocusPolicy(Qt::NoFocus);
    }

    QSize sizeHint() const override
    {
        const QWidget* content = widget();
        const int frame = 2 * frameWidth();
        const int fitted = content->heightForWidth(width() - frame);
        const int height = fitted >= 0 ? fitted : content->sizeHint().height();
        return QSize(content->sizeHint().width(), height).grownBy(QMargins(frame, frame, frame, frame));
    }
};

QWidget* scrolled(QWidget* content)
{
    return new SettingsTabArea(content);
}

// The removal belongs to the service: it runs to its end even when the window closes.
QCoro::Task<> removeEverything(DemoDataService& demo, AppState& state)
{
    // A named task: the compiler mishandles a temporary awaited inside a condition.
    QCoro::Task<bool> removal = demo.removeSampleData();
    const bool removed = co_await removal;
    if (removed) {
        state.setCompareSelection({});
    }
}

} // namespace

const std::array<SettingsView::Tab, 4>& SettingsView::tabs()
{
    static const std::array<Tab, 4> table{{
        {"general", QT_TR_NOOP("General"), "gearshape"},
        {"alerts", QT_TR_NOOP("Price Alerts"), "bell"},
        {"appDetails", QT_TR_NOOP("App Details"), "list.bullet.rectangle"},
        {"commandLine", QT_TR_NOOP("Command Line"), "terminal"},
    }};
    return table;
}

SettingsView::SettingsView(const PageContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_tabs(new QTabWidget(this))
{
    setObjectName(QStringLiteral("SettingsView"));
    AccessibleParts::install();
    setWindowTitle(tr("Settings"));
    setFixedWidth(560);
    auto* general = new GeneralSettingsTab(context, [this] { confirmRemoveAllLibraryData(); });
    QWidget* pages[] = {scrolled(general), scrolled(new PriceAlertsSettingsTab(context)),
                        new DetailLayoutSettingsView(context.appState.defaults()),
                        scrolled(new CommandLineSettingsView)};
    for (std::size_t i = 0; i < tabs().size(); ++i) {
        pages[i]->setObjectName(QLatin1String(tabs()[i].tag));
        m_tabs->addTab(pages[i], iconForSymbol(tabs()[i].symbol), tr(tabs()[i].label));
    }
    m_tabs->tabBar()->setAccessibleName(tr("Settings sections"));
    // The frame round the tabs hands a click's keyboard to them; a screen reader meets it by name.
    m_tabs->setAccessibleName(tr("Settings"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(m_tabs);
    // The window is as low as the shown tab allows, not as the tallest tab's least height.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    showStoredTab();
    followTabHeight();
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (index >= 0 && index < static_cast<int>(tabs().size())) {
            m_context.appState.defaults().set(SettingsKeys::settingsTab.key, tabs()[index].tag);
        }
        followTabHeight();
    });
    auto* close = new QAction(tr("Close"), this);
    close->setShortcuts({QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)});
    close->setShortcutContext(Qt::WindowShortcut);
    connect(close, &QAction::triggered, this, [this] { window()->close(); });
    addAction(close);
    connect(&context.appState.defaults(), &AppDefaults::changed, this, [this](const QString& key) {
        if (key == QLatin1String(SettingsKeys::settingsTab.key)) {
            showStoredTab();
        }
    });
}

SettingsView::~SettingsView() = default;

QSize SettingsView::preferredSize()
{
    // The width is fixed: laid out at it, the shown tab tells the height its content takes, and the
    // tab bar, frame and margins around it take the rest.
    const QWidget* page = m_tabs->currentWidget();
    return {width(), heightAroundPages() + std::max(page->sizeHint().height(), page->minimumHeight())};
}

// Measured on the room the tab widget gives its pages: a page may be held higher than that room by
// its least height.
int SettingsView::heightAroundPages()
{
    layout()->activate();
    return height() - m_tabs->currentWidget()->parentWidget()->height();
}

// Before the window was first laid out its tab's height is not known yet: it follows it once shown.
void SettingsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous()) {
        followTabHeight();
    }
}

// The tab pages that are not shown ask for no height, so that the window takes the shown one's.
void SettingsView::followTabHeight()
{
    for (int index = 0; index < m_tabs->count(); ++index) {
        QWidget* page = m_tabs->widget(index);
        const auto vertical = index == m_tabs->currentIndex() ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        page->setSizePolicy(page->sizePolicy().horizontalPolicy(), vertical);
    }
    // Made lower by hand, the window keeps the shown tab whole: a form scrolls, the App Details list
    // keeps its footer below it.
    if (isWindow()) {
        const QWidget* page = m_tabs->currentWidget();
        setMinimumHeight(heightAroundPages() + std::max(page->minimumHeight(), page->minimumSizeHint().height()));
    }
    if (isWindow() && isVisible()) {
        WindowPlacement::resizeInside(*this, preferredSize());
    }
}

QString SettingsView::selectedTab() const
{
    const auto stored = m_context.appState.defaults().defaults().string(SettingsKeys::settingsTab.key);
    return QString::fromStdString(stored.value_or(SettingsKeys::settingsTab.fallback));
}

void SettingsView::showStoredTab()
{
    const QString tag = selectedTab();
    int index = 0;
    for (std::size_t i = 0; i < tabs().size(); ++i) {
        if (tag == QLatin1String(tabs()[i].tag)) {
            index = static_cast<int>(i);
        }
    }
    if (m_tabs->currentIndex() != index) {
        const QSignalBlocker blocker(m_tabs);
        m_tabs->setCurrentIndex(index);
        followTabHeight();
    }
}

void SettingsView::confirmRemoveAllLibraryData()
{
    if (m_confirmation != nullptr) {
        return;
    }
    m_confirmation = AlertBox::make(QMessageBox::Warning, tr("Remove all library data?"),
                                    tr("Remove all library data?"), QMessageBox::NoButton, this);
    m_confirmation->setObjectName(QStringLiteral("removeLibraryConfirmation"));
    AlertBox::setInformativeText(
        *m_confirmation,
        tr("This empties the Watchlist, Collections, Saved Searches, My Apps, Compare and Alerts — including "
           "anything you added yourself. Recorded price history and chart history are kept."));
    QPushButton* remove = m_confirmation->addButton(tr("Remove Everything"), QMessageBox::DestructiveRole);
    remove->setObjectName(QStringLiteral("removeEverythingButton"));
    QPushButton* cancel = m_confirmation->addButton(QMessageBox::Cancel);
    cancel->setText(tr("Cancel"));
    m_confirmation->setDefaultButton(cancel);
    m_confirmation->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_confirmation, &QMessageBox::finished, this, [this, remove] {
        const bool confirmed = m_confirmation->clickedButton() == remove;
        m_confirmation = nullptr;
        if (confirmed) {
            removeAllLibraryData();
        }
    });
    SheetPresenter::open(*m_confirmation);
}

void SettingsView::removeAllLibraryData()
{
    removeEverything(m_context.demo, m_context.appState);
}

void SettingsView::applyDockIconPolicy(bool hidden)
{
    TrayOnlyMode::apply(hidden);
}

} // namespace korvane
