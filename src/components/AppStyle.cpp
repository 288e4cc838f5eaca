#include "components/AppStyle.h"

#include "components/Contrast.h"
#include "components/Theme.h"
#include "components/TintedSymbol.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>
#include <algorithm>

namespace korvane {

namespace {

bool isChosenSegment(const QStyleOption& option)
{
    return option.state.testFlag(QStyle::State_On);
}

// A tool button's face: the button colour with a visible edge, the selection colour when chosen.
void paintToolPanel(const QStyleOption& option, QPainter& painter)
{
    const QPalette& palette = option.palette;
    const bool chosen = isChosenSegment(option);
    const bool pressed = option.state.testFlag(QStyle::State_Sunken);
    const bool hovered = option.state.testFlag(QStyle::State_MouseOver) && option.state.testFlag(QStyle::State_Enabled);
    QColor face = chosen ? palette.color(QPalette::Highlight) : palette.color(QPalette::Button);
    if (pressed) {
        face = Theme::isDark(palette) ? face.lighter(115) : face.darker(110);
    } else if (hovered) {
        face = Theme::isDark(palette) ? face.lighter(108) : face.darker(104);
    }
    const QColor edge = chosen ? palette.color(QPalette::Highlight) : Theme::controlEdge(palette);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(edge, 1));
    painter.setBrush(face);
    painter.drawRoundedRect(QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    painter.restore();
}

// The edge of a check box, radio button or field, drawn over the desktop style's faint one.
void paintEdge(const QStyleOption& option, QPainter& painter, bool round)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Theme::controlEdge(option.palette), 1));
    painter.setBrush(Qt::NoBrush);
    const QRectF box = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5);
    if (round) {
        painter.drawEllipse(box);
    } else {
        painter.drawRoundedRect(box, 2, 2);
    }
    painter.restore();
}

// A tab's close button: the xmark symbol, on a faint face while the pointer is over it.
void paintTabClose(const QStyleOption& option, QPainter& painter)
{
    const QPalette& palette = option.palette;
    const bool active = option.state & (QStyle::State_Raised | QStyle::State_Sunken);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (active && option.state.testFlag(QStyle::State_Enabled)) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::quaternary(palette));
        painter.drawRoundedRect(QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    }
    const int side = std::max(6, std::min(option.rect.width(), option.rect.height()) * 5 / 8);
    // In the text colour: a mark this thin loses too much of a dimmer level to its edges.
    const QColor ink = Theme::primary(palette);
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    QRect mark(0, 0, side, side);
    mark.moveCenter(option.rect.center());
    painter.drawPixmap(mark, tintedSymbol(QStringLiteral("xmark"), ink, side, ratio));
    painter.restore();
}

bool hasKeyboardFocus(const QStyleOption& option)
{
    return option.state.testFlag(QStyle::State_HasFocus);
}

} // namespace

AppStyle::AppStyle(QStyle* desktop)
    : QProxyStyle(desktop)
{
    setObjectName(QStringLiteral("korvaneStyle"));
}

void AppStyle::install()
{
    if (qobject_cast<AppStyle*>(QApplication::style()) == nullptr) {
        QApplication::setStyle(new AppStyle(QStyleFactory::create(QApplication::style()->name())));
    }
    if (QCoreApplication::testAttribute(Qt::AA_SetPalette)) {
        QApplication::setPalette(Theme::completedPalette(QApplication::palette()));
    }
}

void AppStyle::polish(QPalette& palette)
{
    QProxyStyle::polish(palette);
    palette = Theme::completedPalette(palette);
}

int AppStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                        QStyleHintReturn* returnData) const
{
    // An etched copy of disabled text reads as a second, brighter line on a dark palette; the dimmed
    // colour alone tells it is disabled.
    if (hint == SH_EtchDisabledText || hint == SH_DitherDisabledText) {
        return 0;
    }
    // No button of the views carries an icon beside its name: the standard ones of a dialog neither.
    if (hint == SH_DialogButtonBox_ButtonsHaveIcons) {
        return 0;
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void AppStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const
{
    switch (element) {
    case PE_PanelButtonTool:
        if (!option->state.testFlag(State_AutoRaise) || option->state & (State_On | State_Sunken | State_MouseOver)) {
            paintToolPanel(*option, *painter);
            return;
        }
        break;
    case PE_IndicatorCheckBox:
    case PE_IndicatorRadioButton:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        paintEdge(*option, *painter, element == PE_IndicatorRadioButton);
        return;
    case PE_IndicatorTabClose:
        paintTabClose(*option, *painter);
        return;
    case PE_FrameLineEdit:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        // A focused field keeps the style's focus ring.
        if (!hasKeyboardFocus(*option)) {
            paintEdge(*option, *painter, false);
        }
        return;
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void AppStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                           const QWidget* widget) const
{
    // A chosen segment's text and symbol in the colour that reads on the selection.
    if (element == CE_ToolButtonLabel && isChosenSegment(*option)) {
        if (const auto* button = qstyleoption_cast<const QStyleOptionToolButton*>(option)) {
            QStyleOptionToolButton chosen = *button;
            const QColor ink = chosen.palette.color(QPalette::HighlightedText);
            chosen.palette.setColor(QPalette::ButtonText, ink);
            chosen.palette.setColor(QPalette::WindowText, ink);
            if (!chosen.icon.isNull()) {
                chosen.icon = QIcon(chosen.icon.pixmap(chosen.iconSize, QIcon::Selected, QIcon::On));
            }
            QProxyStyle::drawControl(element, &chosen, painter, widget);
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

} // namespace korvane
