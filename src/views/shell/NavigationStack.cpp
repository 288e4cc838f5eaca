/*
 * Keeps a root page and the pages pushed over it in one stacked widget, in step with a path of the
 * values they were made from. The root sits at index 0 and each path entry has its page above it
 * in the same order. Every change edits both and then calls showTop(), which derives the visible
 * page, the bar and the title from them. Changes to the path are announced last, when the widgets
 * already agree with it.
 */
#include "views/shell/NavigationStack.h"

#include "app/ShownText.h"
#include "components/ElidedLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace korvane {

QString navigationTitle(const NavigationValue& value)
{
    if (const auto* app = std::get_if<ITunesApp>(&value)) {
        return ShownText::lineFrom(app->trackName);
    }
    if (const auto* shown = std::get_if<StorefrontApp>(&value)) {
        return ShownText::lineFrom(shown->app.trackName);
    }
    if (const auto* ref = std::get_if<AppRef>(&value)) {
        return ShownText::lineFrom(ref->name);
    }
    if (const auto* developer = std::get_if<DeveloperRef>(&value)) {
        return ShownText::lineFrom(developer->name);
    }
    // Only ReviewsRef is left here; a new alternative of the variant would also be titled
    // "Reviews" until it gets its own branch.
    return NavigationStack::tr("Reviews");
}

NavigationStack::NavigationStack(PageFactory makePage, QWidget* parent)
    : QWidget(parent)
    , m_makePage(std::move(makePage))
    , m_bar(new QWidget(this))
    , m_back(new QPushButton(tr("Back"), m_bar))
    , m_title(new ElidedLabel(m_bar))
    , m_pages(new QStackedWidget(this))
{
    m_back->setObjectName("backButton");
    m_back->setIcon(QIcon::fromTheme(QStringLiteral("go-previous")));
    m_title->setObjectName(QStringLiteral("navigationTitle"));
    // Beside Back whatever the name's script: a right-to-left name would otherwise align to the far edge.
    m_title->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
    auto* barLayout = new QHBoxLayout(m_bar);
    barLayout->setContentsMargins(8, 6, 8, 6);
    barLayout->addWidget(m_back);
    barLayout->addWidget(m_title, 1);
    m_bar->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(m_pages, 1);
    connect(m_back, &QPushButton::clicked, this, &NavigationStack::pop);
}

void NavigationStack::setRoot(Page* root)
{
    if (m_root != nullptr) {
        m_pages->removeWidget(m_root);
        // Removing a page from the stacked widget does not delete it. Deletion waits for the event
        // loop, since one of the page's own handlers may still be running.
        m_root->deleteLater();
    }
    m_root = root;
    // Index 0 puts the new root beneath the pushed pages, so the path stays valid and pathChanged
    // is not emitted.
    m_pages->insertWidget(0, root);
    showTop();
}

void NavigationStack::push(const NavigationValue& value)
{
    m_path.push_back(value);
    m_pages->addWidget(m_makePage(value));
    showTop();
    emit pathChanged();
}

void NavigationStack::pop()
{
    if (m_path.empty()) {
        return;
    }
    m_path.pop_back();
    QWidget* top = m_pages->widget(m_pages->count() - 1);
    m_pages->removeWidget(top);
    top->deleteLater();
    showTop();
    emit pathChanged();
}

void NavigationStack::clear()
{
    if (m_path.empty()) {
        return;
    }
    // Removes from the top down to the root: with three pushed pages the count goes from 4 to 1.
    while (m_pages->count() > 1) {
        QWidget* top = m_pages->widget(m_pages->count() - 1);
        m_pages->removeWidget(top);
        top->deleteLater();
    }
    m_path.clear();
    showTop();
    emit pathChanged();
}

Page* NavigationStack::currentPage() const
{
    return qobject_cast<Page*>(m_pages->currentWidget());
}

void NavigationStack::showTop()
{
    // The last index is the top: with a root and two pushed pages, index 2.
    m_pages->setCurrentIndex(m_pages->count() - 1);
    m_bar->setVisible(!m_path.empty());
    m_title->setText(m_path.empty() ? QString() : navigationTitle(m_path.back()));
}

} // namespace korvane
