#include "components/AppStyle.h"

#include "components/AlertTitleRoom.h"
#include "components/Contrast.h"
#include "components/FocusRing.h"
#include "components/KeyboardFocusMark.h"
#include "components/Theme.h"
#include "components/TintedSymbol.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTabBar>
#include <QTextEdit>
#include <algorithm>

namespace korvane {

namespace {

constexpr QPalette::ColorGroup kColorGroups[] = {QPalette::Active, QPalette::Inactive, QPalette::Disabled};

bool isChosenSegment(const QStyleOption& option)
{
    return option.state.testFlag(QStyle::State_On);
}

const char* const kProminentProperty = "korvaneProminent";

// A button, check box, tab, segment, link or picker shows the focus only when the keyboard moved it
// there (KeyboardFocusMark), as the desktop's style does; a text field shows it whenever it has it.
bool hasKeyboardFocus(const QStyleOption& option)
{
    return KeyboardFocusMark::isShownOn(option);
}

bool keyboardPutFocus(const QStyleOption& option, const QWidget* widget)
{
    const auto* owner = widget != nullptr ? widget : qobject_cast<const QWidget*>(option.styleObject);
    return owner != nullptr ? owner->window()->testAttribute(Qt::WA_KeyboardFocusChange)
                            : option.state.testFlag(QStyle::State_KeyboardFocusChange);
}

bool isTypingInto(const QStyleOption& option)
{
    return option.state.testFlag(QStyle::State_HasFocus);
}

// A button's face, push or tool button alike: the button colour with a visible edge, the selection
// colour when chosen or prominent; a push button with the keyboard focus has a ring inside its edge.
void paintToolPanel(const QStyleOption& option, QPainter& painter, bool prominent = false)
{
    const QPalette& palette = option.palette;
    const bool chosen = isChosenSegment(option) || prominent;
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
    const QRectF outline = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(outline, 3, 3);
    painter.restore();
    // A push button's focus: a ring inside its edge, over the face (a tool button's is drawn where the
    // style asks for its focus frame).
    if (hasKeyboardFocus(option) && qstyleoption_cast<const QStyleOptionButton*>(&option) != nullptr) {
        const QRectF inside = QRectF(option.rect).adjusted(1, 1, -1, -1);
        if (chosen) {
            paintFocusRing(painter, inside, 3, palette.color(QPalette::HighlightedText));
        } else {
            paintKeyboardRing(painter, inside, palette, face);
        }
    }
}

// A push button that is drawn with a face: Qt leaves a flat one bare until it is pressed or on. Other
// controls that borrow the push button's panel (a combo box) keep the desktop's.
bool hasPushFace(const QStyleOption& option, const QWidget* widget)
{
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(&option);
    return button != nullptr && qobject_cast<const QPushButton*>(widget) != nullptr &&
           (!button->features.testFlag(QStyleOptionButton::Flat) ||
            option.state & (QStyle::State_Sunken | QStyle::State_On));
}

bool drawsProminent(const QStyleOption& option, const QWidget* widget)
{
    return AppStyle::isProminent(widget) && option.state.testFlag(QStyle::State_Enabled);
}

// The label's colours on the accent: its text and a symbol in the colour that reads on the selection.
template <class Option>
Option onAccent(const Option& option)
{
    Option inked = option;
    const QColor ink = inked.palette.color(QPalette::HighlightedText);
    inked.palette.setColor(QPalette::ButtonText, ink);
    inked.palette.setColor(QPalette::WindowText, ink);
    if (!inked.icon.isNull()) {
        inked.icon = QIcon(inked.icon.pixmap(inked.iconSize, QIcon::Selected, QIcon::On));
    }
    return inked;
}

// Push buttons and tool buttons are one height, that of a button with a symbol beside its name, so
// that the bars that mix them line up.
int buttonHeight(const QStyleOption& option, const QStyle& style, const QWidget* widget)
{
    constexpr int kVerticalPadding = 8;
    const int symbol = style.pixelMetric(QStyle::PM_SmallIconSize, &option, widget);
    return std::max(option.fontMetrics.height(), symbol) + kVerticalPadding;
}

// A tool button with a face of its own, as a bar shows it beside push buttons; one that rises only
// under the pointer (inside a field, a list's row) keeps its own size.
bool hasToolFace(const QStyleOption& option)
{
    return !option.state.testFlag(QStyle::State_AutoRaise);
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

// The line under a row of tabs is drawn in the palette's light shade. A dark palette that a desktop
// hands over with only its main roles keeps Qt's light default shades, a white line there: the line
// takes the shade a palette made from its button colour has. Other controls keep the desktop's shades.
QStyleOptionTabBarBase shadedTabBarBase(const QStyleOptionTabBarBase& option)
{
    QStyleOptionTabBarBase shaded = option;
    QPalette& palette = shaded.palette;
    if (Theme::isDark(palette) &&
        palette.color(QPalette::Light).lightnessF() > palette.color(QPalette::WindowText).lightnessF()) {
        palette.setColor(QPalette::Light, palette.color(QPalette::Button).lighter(150));
    }
    return shaded;
}

// The face the desktop style gives the chosen tab: lighter than the button colour on a dark palette.
QColor chosenTabFace(const QPalette& palette)
{
    return Theme::isDark(palette) ? palette.color(QPalette::Button).lighter(130) : palette.color(QPalette::Window);
}

// The chosen tab's mark: a bar along the tab's outer edge, away from the page it joins, in the selection
// colour moved just far enough to stand 3:1 out of every face the desktop style draws tabs with. Those
// lie between the window, the button colour, the chosen tab's face and a faint wash of the text colour
// over the window, so the chosen tab stands that far apart from the others.
QColor chosenTabMark(const QPalette& palette)
{
    const QColor window = palette.color(QPalette::Window);
    QColor mark = palette.color(QPalette::Highlight);
    for (const QColor& face : {window, palette.color(QPalette::Button), chosenTabFace(palette),
                               Theme::composed(Theme::tertiaryBackground(palette), window)}) {
        mark = Theme::readable(mark, face, Theme::kControlContrast);
    }
    return mark;
}

void paintChosenTabBar(const QStyleOptionTab& tab, QPainter& painter)
{
    constexpr double kBar = 3;
    constexpr double kInset = 2;
    const QRectF r = QRectF(tab.rect).adjusted(kInset, kInset, -kInset, -kInset);
    QRectF bar;
    switch (tab.shape) {
    case QTabBar::RoundedSouth:
    case QTabBar::TriangularSouth:
        bar = QRectF(r.left(), r.bottom() - kBar, r.width(), kBar);
        break;
    case QTabBar::RoundedWest:
    case QTabBar::TriangularWest:
        bar = QRectF(r.left(), r.top(), kBar, r.height());
        break;
    case QTabBar::RoundedEast:
    case QTabBar::TriangularEast:
        bar = QRectF(r.right() - kBar, r.top(), kBar, r.height());
        break;
    default:
        bar = QRectF(r.left(), r.top(), r.width(), kBar);
        break;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(chosenTabMark(tab.palette));
    painter.drawRoundedRect(bar, kBar / 2, kBar / 2);
    painter.restore();
}

bool isOverSelection(const QStyleOptionFocusRect& focus)
{
    const QPalette& palette = focus.palette;
    return std::any_of(std::begin(kColorGroups), std::end(kColorGroups), [&](QPalette::ColorGroup group) {
        return focus.backgroundColor == palette.color(group, QPalette::Highlight);
    });
}

// The base style shades a focused item with a lighter wash that the text chosen for the selection
// no longer reads on: over a selection the keyboard's place is an unfilled edge in that text's colour.
void paintFocusOnSelection(const QStyleOptionFocusRect& focus, QPainter& painter)
{
    painter.save();
    painter.setPen(QPen(focus.palette.color(QPalette::HighlightedText), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(focus.rect.adjusted(0, 0, -1, -1));
    painter.restore();
}

} // namespace

AppStyle::AppStyle(QStyle* desktop)
    : QProxyStyle(desktop)
{
    setObjectName(QStringLiteral("korvaneStyle"));
}

void AppStyle::makeProminent(QAbstractButton& button)
{
    button.setProperty(kProminentProperty, true);
    button.update();
}

bool AppStyle::isProminent(const QWidget* widget)
{
    return widget != nullptr && widget->property(kProminentProperty).toBool();
}

void AppStyle::install()
{
    KeyboardFocusMark::install();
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

void AppStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    if (auto* alert = qobject_cast<QMessageBox*>(widget)) {
        AlertTitleRoom::keep(*alert);
    }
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
    case PE_PanelButtonCommand:
        if (hasPushFace(*option, widget)) {
            paintToolPanel(*option, *painter, drawsProminent(*option, widget));
            return;
        }
        // A control that borrows the panel (a combo box) shows the keyboard as a button does.
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        if (hasKeyboardFocus(*option)) {
            paintKeyboardRing(*painter, QRectF(option->rect).adjusted(1, 1, -1, -1), option->palette,
                              option->palette.color(QPalette::Button));
        }
        return;
    case PE_PanelMenu:
    case PE_FrameMenu:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        // A menu's edge stands out of the window it opens over as a control's does.
        painter->save();
        painter->setPen(QPen(Theme::controlEdge(option->palette), 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
        return;
    case PE_IndicatorCheckBox:
    case PE_IndicatorRadioButton:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        paintEdge(*option, *painter, element == PE_IndicatorRadioButton);
        return;
    case PE_IndicatorTabClose:
        paintTabClose(*option, *painter);
        return;
    case PE_FrameTabBarBase:
        if (const auto* base = qstyleoption_cast<const QStyleOptionTabBarBase*>(option)) {
            const QStyleOptionTabBarBase shaded = shadedTabBarBase(*base);
            QProxyStyle::drawPrimitive(element, &shaded, painter, widget);
            return;
        }
        break;
    case PE_Frame: {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        // A text box (a note being typed) shows its edge as a field does.
        if (qobject_cast<const QPlainTextEdit*>(widget) != nullptr ||
            qobject_cast<const QTextEdit*>(widget) != nullptr) {
            paintEdge(*option, *painter, false);
        }
        // A list with no row of its own for the keyboard (a file dialog's places, where a current row
        // would open that place) shows the keyboard on its edge, in place of the base style's outline
        // (the window's colour darkened) and standing 3:1 from it.
        const auto* list = qobject_cast<const QAbstractItemView*>(widget);
        if (list != nullptr && list->hasFocus() && !list->currentIndex().isValid() &&
            keyboardPutFocus(*option, widget)) {
            const QColor outline = option->palette.color(QPalette::Window).darker(140);
            paintFocusRing(
                *painter, QRectF(option->rect), 3,
                Theme::readable(option->palette.color(QPalette::Highlight), outline, Theme::kControlContrast));
        }
        return;
    }
    case PE_FrameLineEdit:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        paintEdge(*option, *painter, false);
        if (isTypingInto(*option)) {
            paintKeyboardRing(*painter, QRectF(option->rect).adjusted(1, 1, -1, -1), option->palette,
                              option->palette.color(QPalette::Base));
        }
        return;
    case PE_FrameFocusRect:
        // Whoever asks for the frame has the focus; it shows only where the keyboard put it. Item
        // views ask for it as if the keyboard always had (and some name no widget): their window tells.
        if (!keyboardPutFocus(*option, widget)) {
            return;
        }
        if (const auto* focus = qstyleoption_cast<const QStyleOptionFocusRect*>(option);
            focus != nullptr && isOverSelection(*focus)) {
            paintFocusOnSelection(*focus, *painter);
            return;
        }
        // The desktop style's focus frame is a faint tint of the selection colour: a ring instead (a
        // push button draws its own with its face). On a chosen segment, filled with that colour, the
        // ring takes the colour of its text.
        if (qobject_cast<const QPushButton*>(widget) == nullptr) {
            if (isChosenSegment(*option)) {
                paintFocusRing(*painter, option->rect, 3, option->palette.color(QPalette::HighlightedText));
            } else {
                paintKeyboardRing(*painter, option->rect, option->palette, option->palette.color(QPalette::Button));
            }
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
    // The chosen tab carries its mark over its face, after the label the face is drawn under.
    if (element == CE_TabBarTabLabel) {
        QProxyStyle::drawControl(element, option, painter, widget);
        if (const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option);
            tab != nullptr && tab->state.testFlag(State_Selected)) {
            paintChosenTabBar(*tab, *painter);
        }
        return;
    }
    // A chosen segment's text and symbol in the colour that reads on the selection.
    if (element == CE_ToolButtonLabel && isChosenSegment(*option)) {
        if (const auto* button = qstyleoption_cast<const QStyleOptionToolButton*>(option)) {
            const QStyleOptionToolButton chosen = onAccent(*button);
            QProxyStyle::drawControl(element, &chosen, painter, widget);
            return;
        }
    }
    if (element == CE_PushButtonLabel && drawsProminent(*option, widget)) {
        if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
            const QStyleOptionButton inked = onAccent(*button);
            QProxyStyle::drawControl(element, &inked, painter, widget);
            return;
        }
    }
    // A check box's or radio button's focus: a ring around its box and its label together (the
    // style's own marks only one of them, faintly).
    if ((element == CE_CheckBox || element == CE_RadioButton) && hasKeyboardFocus(*option)) {
        QProxyStyle::drawControl(element, option, painter, widget);
        const bool check = element == CE_CheckBox;
        const QRect box = subElementRect(check ? SE_CheckBoxIndicator : SE_RadioButtonIndicator, option, widget);
        const QRect label = subElementRect(check ? SE_CheckBoxFocusRect : SE_RadioButtonFocusRect, option, widget);
        const QRect ring = box.united(label).adjusted(-3, -2, 3, 2) & option->rect;
        paintKeyboardRing(*painter, ring, option->palette, option->palette.color(QPalette::Window));
        return;
    }
    // The current tab's focus: a ring inside it, apart from its face.
    if (element == CE_TabBarTabShape && hasKeyboardFocus(*option)) {
        QProxyStyle::drawControl(element, option, painter, widget);
        paintKeyboardRing(*painter, QRectF(option->rect).adjusted(2, 2, -2, -1), option->palette,
                          chosenTabFace(option->palette));
        return;
    }
    if (element == CE_MenuItem) {
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
            item != nullptr && item->menuItemType == QStyleOptionMenuItem::Separator) {
            if (isSection(*item)) {
                drawMenuSection(*item, *painter);
            } else {
                drawMenuDivider(*item, *painter);
            }
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

bool AppStyle::isSection(const QStyleOptionMenuItem& item)
{
    return item.menuItemType == QStyleOptionMenuItem::Separator && !item.text.isEmpty();
}

// A menu's section title: in line with the items' texts, in the secondary level and a heavier weight,
// with room above and below (the base style sets it against the menu's edge).
void AppStyle::drawMenuSection(const QStyleOptionMenuItem& item, QPainter& painter) const
{
    const int lead = kMenuItemMargin + std::max(item.maxIconWidth, kMenuCheckColumn) + kMenuItemMargin;
    painter.save();
    QFont font = item.font;
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(Theme::composed(Theme::secondary(item.palette), item.palette.color(QPalette::Window)));
    painter.drawText(item.rect.adjusted(lead, 0, -kMenuItemMargin, 0), Qt::AlignLeft | Qt::AlignVCenter, item.text);
    painter.restore();
}

// A divider between a menu's groups, in the controls' edge colour: the base style's shade of the
// menu's own colour all but vanishes on a dark palette.
void AppStyle::drawMenuDivider(const QStyleOptionMenuItem& item, QPainter& painter) const
{
    painter.save();
    painter.setPen(QPen(Theme::controlEdge(item.palette), 1));
    const int middle = item.rect.center().y();
    painter.drawLine(item.rect.left() + kMenuItemMargin, middle, item.rect.right() - kMenuItemMargin, middle);
    painter.restore();
}

void AppStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                  const QWidget* widget) const
{
    // A spin box's focus: a ring inside its edge, as a field's.
    if (control == CC_SpinBox && isTypingInto(*option)) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        paintKeyboardRing(*painter, QRectF(option->rect).adjusted(1, 1, -1, -1), option->palette,
                          option->palette.color(QPalette::Base));
        return;
    }
    // A tool button that rises only under the pointer draws no face, and the base style no focus frame
    // for it that stands out (a dialog's view buttons): the ring of a button's face instead, inside its
    // edge, on the ground it stands on.
    if (control == CC_ToolButton && hasKeyboardFocus(*option) && option->state.testFlag(State_AutoRaise) &&
        !(option->state & (State_On | State_Sunken | State_MouseOver))) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        const QPalette::ColorRole ground = widget != nullptr ? widget->backgroundRole() : QPalette::Window;
        paintKeyboardRing(*painter, QRectF(option->rect), option->palette, option->palette.color(ground));
        return;
    }
    const auto* bar = control == CC_ScrollBar ? qstyleoption_cast<const QStyleOptionSlider*>(option) : nullptr;
    if (bar == nullptr || !bar->subControls.testFlag(SC_ScrollBarSlider)) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // The base style draws a light handle on a darker groove, which reads as the other way round:
    // the groove takes the window's colour and the handle the controls' edge colour, which stands
    // 3:1 out of it.
    QStyleOptionSlider rest = *bar;
    rest.subControls &= ~(SC_ScrollBarSlider | SC_ScrollBarGroove);
    QProxyStyle::drawComplexControl(control, &rest, painter, widget);
    if (bar->subControls.testFlag(SC_ScrollBarGroove)) {
        painter->fillRect(subControlRect(control, bar, SC_ScrollBarGroove, widget),
                          bar->palette.color(QPalette::Window));
    }
    const QRectF handle = QRectF(subControlRect(control, bar, SC_ScrollBarSlider, widget)).adjusted(2, 2, -2, -2);
    if (handle.isEmpty()) {
        return;
    }
    QColor fill = Theme::controlEdge(bar->palette);
    if (bar->state.testFlag(State_Sunken) || bar->activeSubControls.testFlag(SC_ScrollBarSlider)) {
        fill = Theme::isDark(bar->palette) ? fill.lighter(120) : fill.darker(120);
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    const double radius = std::min(handle.width(), handle.height()) / 2;
    painter->drawRoundedRect(handle, radius, radius);
    painter->restore();
}

QSize AppStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contentsSize,
                                 const QWidget* widget) const
{
    QSize size = QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
    if (option != nullptr && (type == CT_PushButton || (type == CT_ToolButton && hasToolFace(*option)))) {
        size.setHeight(std::max(size.height(), buttonHeight(*option, *this, widget)));
    }
    if (type == CT_MenuItem) {
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
            item != nullptr && isSection(*item)) {
            size.setHeight(std::max(size.height(), QFontMetrics(item->font).height() + 2 * kMenuSectionPadding));
        }
    }
    // The base style pads a label by a few pixels, which a long label shows at its edges (short ones
    // reach the minimum width first): every labelled button keeps the room of the short ones.
    if (type == CT_PushButton) {
        if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
            button != nullptr && !button->text.isEmpty() && !button->features.testFlag(QStyleOptionButton::Flat)) {
            size.setWidth(std::max(size.width(), contentsSize.width() + 2 * kButtonLabelPadding));
        }
    }
    return size;
}

} // namespace korvane
