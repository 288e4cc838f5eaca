/*
 * Builds a centred column of symbol, title, description and a row of actions, and keeps its muted
 * colours in step with the palette. The symbol is a pixmap with its colour painted in, and the
 * description has a palette of its own, so both are redone through the same path at construction
 * and at each palette change. The actions sit between two permanent stretches, which adding and
 * clearing rely on for their positions.
 */
#include "components/ContentUnavailableView.h"

#include "components/TintedSymbol.h"
#include "components/ViewTints.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace korvane {

namespace {

constexpr int kSymbolSize = 44;

} // namespace

ContentUnavailableView::ContentUnavailableView(QWidget* parent)
    : QWidget(parent)
    , m_symbol(new QLabel(this))
    , m_title(new QLabel(this))
    , m_description(new QLabel(this))
    , m_actions(new QHBoxLayout())
{
    // The texts wrap inside a centred column of limited width.
    auto* content = new QWidget(this);
    content->setMaximumWidth(420);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_symbol->setParent(content);
    m_symbol->setAlignment(Qt::AlignCenter);
    column->addWidget(m_symbol);
    QFont large = m_title->font();
    large.setPointSizeF(large.pointSizeF() * 1.4);
    large.setBold(true);
    m_title->setFont(large);
    for (QLabel* label : {m_title, m_description}) {
        label->setParent(content);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        column->addWidget(label);
    }
    m_actions->setSpacing(8);
    m_actions->addStretch(1);
    m_actions->addStretch(1);
    column->addSpacing(4);
    column->addLayout(m_actions);

    auto* row = new QHBoxLayout();
    row->addStretch(1);
    // The column gets about four sixths of the row until it reaches its maximum: 600 wide gives it
    // 400, and from 630 on it stays at 420.
    row->addWidget(content, 4);
    row->addStretch(1);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(1);
    // The null event stands for the first colouring, before any palette change has arrived.
    changeEvent(nullptr);
}

void ContentUnavailableView::setSymbol(const QString& symbolName)
{
    m_symbolName = symbolName;
    paintSymbol();
}

void ContentUnavailableView::setTitle(const QString& title)
{
    m_title->setText(title);
    setAccessibleName(title);
}

void ContentUnavailableView::setDescription(const QString& description)
{
    m_description->setText(description);
    // Hidden when empty, so that it leaves no gap in the column.
    m_description->setVisible(!description.isEmpty());
    setAccessibleDescription(description);
}

void ContentUnavailableView::addAction(QWidget* action)
{
    action->setParent(m_symbol->parentWidget());
    // Inserts before the closing stretch: the first action goes to index 1, the next to index 2,
    // so they keep the order they were added in.
    m_actions->insertWidget(m_actions->count() - 1, action);
}

void ContentUnavailableView::clearActions()
{
    // The two stretches around the actions stay.
    while (m_actions->count() > 2) {
        // Index 1 is the first action while any is left. Taking the item out first leaves it to
        // this loop to delete, and the widget goes at once, so pointers to an action kept
        // elsewhere are no longer valid.
        QLayoutItem* item = m_actions->takeAt(1);
        delete item->widget();
        delete item;
    }
}

QString ContentUnavailableView::title() const
{
    return m_title->text();
}

QString ContentUnavailableView::description() const
{
    return m_description->text();
}

void ContentUnavailableView::changeEvent(QEvent* event)
{
    if (!event || event->type() == QEvent::PaletteChange) {
        QPalette colours = m_description->palette();
        colours.setColor(QPalette::WindowText, ViewTints::secondaryText(palette()));
        m_description->setPalette(colours);
        paintSymbol();
    }
    // The base class needs a real event, so the constructor's null stops here.
    if (event) {
        QWidget::changeEvent(event);
    }
}

void ContentUnavailableView::paintSymbol()
{
    if (m_symbolName.isEmpty()) {
        m_symbol->clear();
        return;
    }
    m_symbol->setPixmap(
        tintedSymbol(m_symbolName, ViewTints::secondaryText(palette()), kSymbolSize, devicePixelRatioF()));
}

} // namespace korvane
