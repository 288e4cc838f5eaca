#include "components/RecordListLayout.h"

#include "components/Divider.h"
#include "components/ElidedLabel.h"
#include "components/PageHeaderLayout.h"
#include "components/RowChanges.h"
#include "components/SecondaryTextLevel.h"
#include "components/Theme.h"

#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

namespace korvane::RecordListLayout {

QWidget* insetList(QListView& list, const QString& accessibleName)
{
    list.setAccessibleName(accessibleName);
    list.setFrameShape(QFrame::NoFrame);
    // The cards stand on the window's background, as the rest of the page does.
    list.viewport()->setBackgroundRole(QPalette::Window);
    list.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list.setSelectionMode(QAbstractItemView::NoSelection);
    list.setContextMenuPolicy(Qt::CustomContextMenu);
    // The cards take the list's width, laid out again as it changes (the scroll bar coming and going).
    list.setResizeMode(QListView::Adjust);
    auto* inset = new QWidget;
    auto* layout = new QVBoxLayout(inset);
    layout->setContentsMargins(16, 0, 16, 8);
    layout->addWidget(&list);
    return inset;
}

void keepRowsWhole(QListView& list, std::function<int()> leastRowWidth)
{
    const auto refit = [&list, leastRowWidth = std::move(leastRowWidth)] {
        const QScrollBar* bar = list.verticalScrollBar();
        list.setMinimumWidth(leastRowWidth() + list.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bar) +
                             2 * list.frameWidth());
    };
    refit();
    // Queued: the rows' widths are measured again once every part has heard of the change.
    onRowChanges(*list.model(), &list, refit, Qt::QueuedConnection);
}

QBoxLayout* titleBlock(const QString& title, QLabel*& subtitle)
{
    QLabel* titleLabel = nullptr;
    return titleBlock(title, titleLabel, subtitle);
}

QBoxLayout* titleBlock(const QString& title, QLabel*& titleLabel, QLabel*& subtitle)
{
    // Both give way only when the page is narrower than they are: the controls move below them first.
    titleLabel = new ElidedLabel;
    titleLabel->setObjectName(QStringLiteral("pageTitle"));
    titleLabel->setText(title);
    titleLabel->setFont(Theme::font(Theme::TextStyle::title3, QFont::Bold));
    titleLabel->setFixedHeight(QFontMetrics(titleLabel->font()).height());
    subtitle = new ElidedLabel;
    subtitle->setObjectName(QStringLiteral("subtitle"));
    subtitle->setFont(Theme::font(Theme::TextStyle::caption));
    SecondaryTextLevel::apply(*subtitle);
    // An empty status line keeps its room, so that every page's bar starts its content alike.
    subtitle->setFixedHeight(QFontMetrics(subtitle->font()).height());
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    titles->addWidget(titleLabel);
    titles->addWidget(subtitle);
    return titles;
}

PageHeaderLayout* headerBar(QBoxLayout* titles)
{
    auto* bar = new PageHeaderLayout(titles);
    bar->setContentsMargins(16, 12, 16, 8);
    // The column it sits in packs its rows tight; the bar's controls keep apart.
    bar->setSpacing(8);
    return bar;
}

QFrame* divider(QWidget* parent)
{
    QFrame* line = makeDivider(parent);
    line->setFixedHeight(1);
    return line;
}

void pageColumn(QWidget& page, QLayout* bar, QWidget* content)
{
    auto* layout = new QVBoxLayout(&page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bar);
    layout->addWidget(content, 1);
}

} // namespace korvane::RecordListLayout
