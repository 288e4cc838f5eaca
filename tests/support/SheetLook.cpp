/*
 * Measures how dialogs look and are arranged, and answers in a form that a failing test can show:
 * a fault as a sentence, empty when there is none, or a colour or contrast that is nullopt when
 * nothing could be measured. Sheets are judged by geometry, by hit testing and by the pixels of
 * grabbed images. Expected button gaps and orders come from a real QDialogButtonBox, so they
 * follow the running style. ModalDialogWatch is the acting part: it listens to the whole
 * application and calls back for one modal dialog.
 */
#include "support/SheetLook.h"

#include "components/Contrast.h"

#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QImage>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <array>

namespace korvane::test {

namespace {

// Passes over hidden scrims, so one left from an earlier sheet does not count.
QWidget* scrimOver(const QWidget& window)
{
    for (auto* child : window.findChildren<QWidget*>(QStringLiteral("sheetScrim"), Qt::FindDirectChildrenOnly)) {
        if (child->isVisible()) {
            return child;
        }
    }
    return nullptr;
}

} // namespace

QString scrimCoverFault(const QWidget& window)
{
    QWidget* scrim = scrimOver(window);
    if (scrim == nullptr) {
        return QStringLiteral("no scrim over the window");
    }
    if (scrim->geometry() != window.rect()) {
        return QStringLiteral("the scrim covers %1,%2 %3x%4 of a %5x%6 window")
            .arg(scrim->x())
            .arg(scrim->y())
            .arg(scrim->width())
            .arg(scrim->height())
            .arg(window.width())
            .arg(window.height());
    }
    // Matching geometry is not enough, since a sibling raised above the scrim would still take the
    // clicks. childAt() looks only at the window's own children, so the dialog, a window itself,
    // is not in the way. In an 800x600 window the points are 400,300 (or a pixel less), 4,4 and
    // 796,596.
    for (const QPoint point : {window.rect().center(), QPoint(4, 4), QPoint(window.width() - 4, window.height() - 4)}) {
        const QWidget* hit = window.childAt(point);
        if (hit != scrim) {
            return QStringLiteral("a click at %1,%2 reaches %3")
                .arg(point.x())
                .arg(point.y())
                .arg(hit != nullptr ? QString::fromLatin1(hit->metaObject()->className())
                                    : QStringLiteral("the window"));
        }
    }
    return {};
}

bool hasShownScrim(const QWidget& window)
{
    return scrimOver(window) != nullptr;
}

QString sheetFault(const QDialog& dialog, const QWidget& window)
{
    if (!dialog.isVisible()) {
        return QStringLiteral("the dialog is not shown");
    }
    // The parent may be any widget inside the window, hence the comparison of its window().
    if (dialog.parentWidget() == nullptr || dialog.parentWidget()->window() != &window) {
        return QStringLiteral("the dialog belongs to another window");
    }
    if (dialog.windowModality() != Qt::WindowModal) {
        return QStringLiteral("the dialog is not window-modal");
    }
    return scrimCoverFault(window);
}

ModalDialogWatch::ModalDialogWatch(std::function<void(QDialog&)> act)
    : m_act(std::move(act))
{
    // A filter on the application also sees dialogs that do not exist yet.
    qApp->installEventFilter(this);
}

bool ModalDialogWatch::eventFilter(QObject* watched, QEvent* event)
{
    auto* dialog = qobject_cast<QDialog*>(watched);
    // Both window-modal and application-modal dialogs count. m_seen keeps a second one from
    // starting the action again.
    if (event->type() == QEvent::Show && dialog != nullptr && dialog->isModal() && !m_seen) {
        m_seen = true;
        qApp->removeEventFilter(this);
        // The action waits until the event loop runs again, so it does not happen inside the
        // dialog's show(). The dialog may be deleted by then, which leaves this pointer null.
        QPointer<QDialog> shown(dialog);
        // Queued on the watch: gone with it.
        QTimer::singleShot(0, this, [this, shown] {
            if (shown) {
                m_act(*shown);
            }
        });
    }
    // The event is only observed; returning true would keep it from the dialog.
    return false;
}

// Returns the lowest contrast between the sheet's left, right and bottom edges and what lies
// beside them. The sheet must have a parent widget.
std::optional<double> edgeContrast(const QDialog& sheet)
{
    const QWidget& window = *sheet.parentWidget()->window();
    const QImage drawnSheet = const_cast<QDialog&>(sheet).grab().toImage();
    // What covers the window, drawn alone, over the window's background: what a page shows beneath
    // varies, the scrim does not.
    QWidget* scrim = scrimOver(window);
    const QImage covering = scrim != nullptr ? scrim->grab().toImage() : QImage();
    const QColor ground = window.palette().color(QPalette::Window);
    const auto around = [&covering, &ground](QPoint point) {
        // The point is in window coordinates, so this relies on the scrim starting at the window's
        // origin. Without a scrim the plain background counts.
        return covering.isNull() ? ground : Theme::composed(covering.pixelColor(point), ground);
    };
    // The window's frame around the sheet, if the platform draws one, lies between the two.
    const QRect frame(window.mapFromGlobal(sheet.frameGeometry().topLeft()), sheet.frameGeometry().size());
    const QPoint client = window.mapFromGlobal(sheet.geometry().topLeft());
    const int middleX = sheet.width() / 2;
    const int middleY = sheet.height() / 2;

    // Each side: a point on the sheet's edge, the point just outside its frame, and the way outwards.
    struct Side
    {
        QPoint onEdge;
        QPoint outside;
        QPoint outwards;
    };

    // For a frameless 400x300 sheet at 200,100 in the window, the left side compares the sheet's
    // pixel 0,150 with the window's point 199,250, and the right side 399,150 with 600,250.
    const std::array sides{
        Side{{0, middleY}, {frame.left() - 1, client.y() + middleY}, {-1, 0}},
        Side{{sheet.width() - 1, middleY}, {frame.right() + 1, client.y() + middleY}, {1, 0}},
        Side{{middleX, sheet.height() - 1}, {client.x() + middleX, frame.bottom() + 1}, {0, 1}},
    };
    std::optional<double> lowest;
    for (const Side& side : sides) {
        const QColor edge = drawnSheet.pixelColor(side.onEdge);
        // Looks right beside the frame and 24 px further out, at 199 and 175 for a left edge at
        // 200. Points outside the window are skipped, so a sheet that leaves no room on these
        // sides gives nullopt.
        for (const int further : {0, 24}) {
            const QPoint outside = side.outside + side.outwards * further;
            if (window.rect().contains(outside)) {
                const double contrast = Theme::contrast(edge, around(outside));
                lowest = std::min(lowest.value_or(contrast), contrast);
            }
        }
    }
    return lowest;
}

std::optional<QColor> lightestDivider(const QDialog& sheet)
{
    const QImage drawn = const_cast<QDialog&>(sheet).grab().toImage();
    std::optional<QColor> lightest;
    for (const QFrame* line : sheet.findChildren<QFrame*>()) {
        // Labels are QFrames too, so the shape has to tell the dividers from them.
        if (line->frameShape() != QFrame::HLine || !line->isVisible()) {
            continue;
        }
        // Reads the line's middle column row by row, because a sunken line is drawn with a dark
        // and a light row.
        const QPoint origin = line->mapTo(&sheet, QPoint(line->width() / 2, 0));
        for (int row = 0; row < line->height(); ++row) {
            const QColor colour = drawn.pixelColor(origin + QPoint(0, row));
            if (!lightest || colour.lightnessF() > lightest->lightnessF()) {
                lightest = colour;
            }
        }
    }
    return lightest;
}

namespace {

int leftIn(const QWidget& widget, const QWidget& window)
{
    return widget.mapTo(&window, QPoint(0, 0)).x();
}

/// The gap a button box puts between two of its buttons.
int dialogButtonGap()
{
    QDialogButtonBox box;
    QPushButton* first = box.addButton(QStringLiteral("One"), QDialogButtonBox::AcceptRole);
    QPushButton* second = box.addButton(QStringLiteral("Two"), QDialogButtonBox::RejectRole);
    box.resize(400, 60);
    // The box is never shown, so the layout must be run by hand before the buttons have positions.
    box.layout()->activate();
    // Which button stands left depends on the style, so they are ordered by position.
    const auto [left, right] =
        std::minmax(first, second, [](const QPushButton* a, const QPushButton* b) { return a->x() < b->x(); });
    // QRect::right() is the last pixel inside: a button at 0 that is 80 wide ends at 79, and a
    // neighbour at 86 gives 86 - 79 - 1 = 6.
    return right->x() - left->geometry().right() - 1;
}

} // namespace

QString buttonGapFault(const QWidget& left, const QWidget& right)
{
    const QWidget& window = *left.window();
    const int leftTop = left.mapTo(&window, QPoint(0, 0)).y();
    const int rightTop = right.mapTo(&window, QPoint(0, 0)).y();
    // Buttons share a line as soon as their heights overlap. With tops at 10 and 40, a first
    // button 30 high ends where the second begins, which counts as different lines.
    if (leftTop + left.height() <= rightTop || rightTop + right.height() <= leftTop) {
        return QStringLiteral("the buttons are on different lines");
    }
    // Negative when the buttons overlap or are passed in the wrong order.
    const int gap = leftIn(right, window) - (leftIn(left, window) + left.width());
    const int expected = dialogButtonGap();
    if (gap != expected) {
        return QStringLiteral("%1 px between the buttons, where a dialog's buttons are %2 px apart")
            .arg(gap)
            .arg(expected);
    }
    return {};
}

QStringList buttonsLeftToRight(const QWidget& within)
{
    std::vector<const QPushButton*> shown;
    for (const QPushButton* button : within.findChildren<QPushButton*>()) {
        // Asks whether the button would show if the container did, which lets desktopButtonOrder()
        // use a box that is never shown.
        if (button->isVisibleTo(&within)) {
            shown.push_back(button);
        }
    }
    const QWidget& window = *within.window();
    // Window coordinates make buttons from different nested containers comparable.
    std::stable_sort(shown.begin(), shown.end(), [&window](const QPushButton* a, const QPushButton* b) {
        return leftIn(*a, window) < leftIn(*b, window);
    });
    QStringList texts;
    for (const QPushButton* button : shown) {
        texts << button->text();
    }
    return texts;
}

QStringList desktopButtonOrder(const std::vector<std::pair<QString, QDialogButtonBox::ButtonRole>>& buttons)
{
    // The box arranges its buttons by role, so the result can differ from the order in which they
    // were added.
    QDialogButtonBox box;
    for (const auto& [text, role] : buttons) {
        box.addButton(text, role);
    }
    box.resize(600, 60);
    box.layout()->activate();
    return buttonsLeftToRight(box);
}

} // namespace korvane::test
