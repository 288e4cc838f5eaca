#include "views/search/SearchField.h"

#include "components/AccessibleParts.h"
#include "components/Contrast.h"
#include "components/IconTable.h"
#include "components/KeyboardPlace.h"
#include "components/Theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace korvane {

SearchField::SearchField(QWidget* parent)
    : QFrame(parent)
    , m_glass(new QLabel(this))
    , m_edit(new QLineEdit(this))
    , m_clear(new QToolButton(this))
{
    setObjectName(QStringLiteral("search-field"));
    m_glass->setPixmap(iconForSymbol("magnifyingglass").pixmap(16, 16));
    AccessibleParts::markDecorative(*m_glass);
    m_edit->setObjectName(QStringLiteral("searchLineEdit"));
    m_edit->setFrame(false);
    m_edit->setPlaceholderText(tr("App name, developer, keyword…"));
    m_edit->setAccessibleName(tr("Search the App Store"));
    m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_edit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    m_edit->installEventFilter(this);
    m_clear->setObjectName(QStringLiteral("clearButton"));
    m_clear->setIcon(iconForSymbol("xmark.circle.fill"));
    m_clear->setAutoRaise(true);
    m_clear->setToolTip(tr("Clear"));
    m_clear->setAccessibleName(tr("Clear"));
    KeyboardPlace::neverHandTo(*m_clear);
    m_clear->setCursor(Qt::ArrowCursor);
    m_clear->hide();
    auto* row = new QHBoxLayout(this);
    row->setSpacing(10);
    row->addWidget(m_glass);
    row->addWidget(m_edit, 1);
    row->addWidget(m_clear);
    setFocusProxy(m_edit);
    // One control for the keyboard's order: the box stands in the Tab chain as a whole, right
    // before its field and clear button. Left out of the order as a bare frame, the box would stay
    // behind where its children are moved to, and Tab, reaching it there, would hand the keyboard
    // back to its field.
    setFocusPolicy(Qt::StrongFocus);
    connect(m_edit, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_clear->setVisible(!text.isEmpty()); });
    connect(m_clear, &QToolButton::clicked, this, [this] {
        m_edit->clear();
        m_edit->setFocus(Qt::OtherFocusReason);
        emit cleared();
    });
    setLarge(true);
    showPlaceholderLevel();
}

void SearchField::setLarge(bool large)
{
    m_large = large;
    layout()->setContentsMargins(large ? QMargins(16, 12, 16, 12) : QMargins(10, 6, 10, 6));
    m_edit->setFont(Theme::font(large ? Theme::TextStyle::title3 : Theme::TextStyle::body));
    setMaximumWidth(large ? kLargeMaxWidth : kCompactMaxWidth);
    update();
}

QSize SearchField::sizeHint() const
{
    return {maximumWidth(), QFrame::sizeHint().height()};
}

// The field is filled with the card colour, lighter than a plain field on a dark palette: its
// placeholder takes the shade that reads on that.
void SearchField::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        showPlaceholderLevel();
    }
}

void SearchField::showPlaceholderLevel()
{
    QPalette colours = m_edit->palette();
    const QColor readable =
        Theme::readable(palette().color(QPalette::PlaceholderText), Theme::secondaryBackground(palette()));
    if (colours.color(QPalette::PlaceholderText) != readable) {
        colours.setColor(QPalette::PlaceholderText, readable);
        m_edit->setPalette(colours);
    }
}

bool SearchField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        update();
    }
    return QFrame::eventFilter(watched, event);
}

void SearchField::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool focused = m_edit->hasFocus();
    const double width = focused ? 2 : 1;
    const QRectF box = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
    QPainterPath shape;
    shape.addRoundedRect(box, 10, 10);
    painter.fillPath(shape, Theme::secondaryBackground(palette()));
    painter.setPen(QPen(focused ? palette().color(QPalette::Highlight) : Theme::separator(palette()), width));
    painter.drawPath(shape);
}

} // namespace korvane
