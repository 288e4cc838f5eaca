#include "components/SheetScrim.h"

#include "components/Contrast.h"
#include "components/Theme.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <vector>

namespace korvane {

namespace {

constexpr int kSheetEdgeWidth = 1;
constexpr int kShadowDrop = 3;
constexpr double kEdgeContrast = 3;
// Sidebars and cards beneath a sheet may be this much darker than the window.
constexpr int kPanelDarkening = 115;

// The edge is drawn under the sheet's children: its layout leaves room for it.
void keepEdgeClear(QDialog& sheet)
{
    QLayout* layout = sheet.layout();
    if (layout == nullptr) {
        return;
    }
    QMargins margins = layout->contentsMargins();
    margins.setLeft(std::max(margins.left(), kSheetEdgeWidth));
    margins.setTop(std::max(margins.top(), kSheetEdgeWidth));
    margins.setRight(std::max(margins.right(), kSheetEdgeWidth));
    margins.setBottom(std::max(margins.bottom(), kSheetEdgeWidth));
    layout->setContentsMargins(margins);
}

} // namespace

SheetScrim::SheetScrim(QDialog& sheet)
    : QWidget(sheet.parentWidget()->window())
    , m_sheet(&sheet)
{
    setObjectName(QStringLiteral("sheetScrim"));
    setFocusPolicy(Qt::NoFocus);
    keepEdgeClear(sheet);
    parentWidget()->installEventFilter(this);
    sheet.installEventFilter(this);
    connect(&sheet, &QObject::destroyed, this, &QObject::deleteLater);
    connect(&sheet, &QDialog::finished, this, &SheetScrim::remove);
    setGeometry(parentWidget()->rect());
    show();
    raise();
}

// Black, not the palette's shadow role, which some light palettes make a mid grey that hardly dims.
QColor SheetScrim::scrimColour(const QPalette& palette)
{
    return Theme::withOpacity(Qt::black, Theme::isDark(palette) ? 0.5 : 0.22);
}

QColor SheetScrim::shadowColour(const QPalette& palette)
{
    return Theme::withOpacity(Qt::black, Theme::isDark(palette) ? 0.6 : 0.16);
}

QColor SheetScrim::edgeColour(const QPalette& palette)
{
    // The faintest strength of the text colour that stands out enough from the dimmed window and from
    // its darker panels, in the shadow beside the edge and beyond it.
    const QColor window = Theme::windowBackground(palette);
    std::vector<QColor> around;
    for (const QColor& surface : {window, window.darker(kPanelDarkening)}) {
        const QColor dimmed = Theme::composed(scrimColour(palette), surface);
        around.push_back(dimmed);
        around.push_back(Theme::composed(shadowColour(palette), dimmed));
    }
    const QColor text = Theme::primary(palette);
    QColor edge;
    for (int percent = 40; percent <= 100; percent += 5) {
        edge = Theme::composed(Theme::withOpacity(text, percent / 100.0), window);
        if (std::all_of(around.begin(), around.end(),
                        [&edge](const QColor& colour) { return Theme::contrast(edge, colour) >= kEdgeContrast; })) {
            break;
        }
    }
    return edge;
}

bool SheetScrim::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize) {
            setGeometry(parentWidget()->rect());
        } else if (event->type() == QEvent::WindowActivate) {
            keepKeyboard();
        }
    } else if (watched == m_sheet) {
        switch (event->type()) {
        case QEvent::WindowActivate:
            // Activated while a dialog opened over it waits for an answer.
            keepKeyboard();
            break;
        case QEvent::Paint: {
            // Before the sheet's own painting and its children's, on its background.
            QPainter painter(m_sheet);
            painter.setPen(QPen(edgeColour(m_sheet->palette()), kSheetEdgeWidth));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(QRectF(m_sheet->rect()).adjusted(0.5, 0.5, -0.5, -0.5));
            break;
        }
        case QEvent::Show:
            // The newest dialog: the modal ones beneath learn of it only once it is mapped.
            m_sheet->activateWindow();
            update();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            update();
            break;
        case QEvent::Hide:
            // Closed, rather than hidden with a minimised window.
            if (m_sheet->isHidden()) {
                remove();
            }
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// A window manager activates the window beneath when it is clicked, or keeps it active when the sheet
// maps over it; the window takes no keys while the sheet blocks it, so the sheet takes them, unless a
// dialog opened over the sheet or its window (a file chooser, an alert) waits: that one keeps them.
// Every scrim of the window hands them to the same dialog, so no two take turns.
void SheetScrim::keepKeyboard()
{
    // Decided once the activation is over: a dialog closing right then is still the modal one until it
    // has gone, and the keyboard must not be handed to it.
    QTimer::singleShot(0, this, [this] { handKeyboardOver(); });
}

void SheetScrim::handKeyboardOver()
{
    if (!m_sheet || m_sheet->isHidden()) {
        return;
    }
    QWidget* owner = dialogOnTop();
    if (owner == nullptr) {
        owner = m_sheet;
    }
    if (QApplication::activeWindow() != owner) {
        owner->activateWindow();
    }
}

QWidget* SheetScrim::dialogOnTop() const
{
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal->isHidden()) {
        return nullptr;
    }
    // Only a dialog of this window's family: another window's sheet is no business of this one.
    for (QWidget* over = modal; over != nullptr; over = over->parentWidget()) {
        over = over->window();
        if (over == parentWidget() || over == m_sheet) {
            return modal;
        }
    }
    return nullptr;
}

void SheetScrim::remove()
{
    hide();
    deleteLater();
}

QRect SheetScrim::sheetRect() const
{
    // A Wayland compositor places the sheet and shadows it itself, and keeps where from the application.
    if (!m_sheet || !m_sheet->isVisible() || QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        return {};
    }
    const QRect frame = m_sheet->frameGeometry();
    return {mapFromGlobal(frame.topLeft()), frame.size()};
}

void SheetScrim::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), scrimColour(palette()));
    const QRect sheet = sheetRect();
    if (!sheet.isEmpty()) {
        paintShadow(painter, sheet);
    }
}

void SheetScrim::paintShadow(QPainter& painter, const QRect& sheet) const
{
    // Layers that widen and fade away from the sheet, so that their sum darkens most at its edge.
    const QColor shadow = shadowColour(palette());
    const double layerAlpha = 1 - std::pow(1 - shadow.alphaF(), 1.0 / kShadowReach);
    QColor layer = shadow;
    layer.setAlphaF(static_cast<float>(layerAlpha));
    QPainterPath outside;
    outside.addRect(rect());
    QPainterPath covered;
    covered.addRect(sheet);
    painter.save();
    painter.setClipPath(outside.subtracted(covered));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(layer);
    const QRect dropped = sheet.translated(0, kShadowDrop);
    for (int reach = kShadowReach; reach > 0; --reach) {
        painter.drawRoundedRect(QRectF(dropped).adjusted(-reach, -reach, reach, reach), reach, reach);
    }
    painter.restore();
}

} // namespace korvane
