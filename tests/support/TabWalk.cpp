#include "support/TabWalk.h"

#include "components/Contrast.h"
#include "support/ReadUntil.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>
#include <algorithm>

namespace korvane::test {

namespace {

QWidget* firstStopOf(QWidget& area)
{
    for (QWidget* next = area.nextInFocusChain(); next != &area; next = next->nextInFocusChain()) {
        if (area.isAncestorOf(next) && next->isVisible() && next->isEnabled() && (next->focusPolicy() & Qt::TabFocus)) {
            return next;
        }
    }
    return nullptr;
}

// Where the control stands in its window as laid out, before any scrolling: the keyboard scrolls
// an area to each control it reaches.
QRect placeInLayout(const QWidget& control)
{
    QPoint at = control.mapTo(control.window(), QPoint(0, 0));
    for (const QWidget* above = control.parentWidget(); above != nullptr; above = above->parentWidget()) {
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(above)) {
            at += QPoint(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value());
        }
    }
    return {at, control.size()};
}

// Tab moves on from a text box that takes tabs as text only with Ctrl held.
void pressTab(QWidget& focus, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const auto* plain = qobject_cast<const QPlainTextEdit*>(&focus);
    const auto* rich = qobject_cast<const QTextEdit*>(&focus);
    const bool takesTabs =
        (plain != nullptr && !plain->tabChangesFocus()) || (rich != nullptr && !rich->tabChangesFocus());
    QTest::keyClick(&focus, Qt::Key_Tab, modifiers | (takesTabs ? Qt::ControlModifier : Qt::NoModifier));
}

// Whether a step from a control placed at `a` to one at `b` goes back: up a line, or left along one.
bool goesBack(const QRect& a, const QRect& b)
{
    // One line: they share at least half the height of the lower one.
    const int shared = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top());
    const bool oneLine = shared * 2 >= std::min(a.height(), b.height());
    return oneLine ? b.center().x() < a.center().x() : b.center().y() < a.center().y();
}

std::size_t backSteps(const std::vector<TabStop>& stops)
{
    std::size_t back = 0;
    for (std::size_t at = 1; at < stops.size(); ++at) {
        back += goesBack(stops[at - 1].place, stops[at].place) ? 1 : 0;
    }
    return back;
}

QWidget* deepestProxy(QWidget& control)
{
    QWidget* deepest = &control;
    while (deepest->focusProxy() != nullptr) {
        deepest = deepest->focusProxy();
    }
    return deepest;
}

// Empty when the whole control shows in its window, or as much of it as the areas around it hold;
// else how much shows.
QString cutOff(const QWidget& control)
{
    const QWidget* window = control.window();
    const QRect whole(control.mapTo(window, QPoint(0, 0)), control.size());
    QRect shown = whole;
    QSize room = whole.size();
    for (const QWidget* above = control.parentWidget(); above != nullptr; above = above->parentWidget()) {
        const QRect area = above == window ? window->rect() : QRect(above->mapTo(window, QPoint(0, 0)), above->size());
        if (!area.contains(whole)) {
            room = room.boundedTo(area.size());
        }
        shown &= area;
        if (above == window) {
            break;
        }
    }
    if (shown.width() >= room.width() && shown.height() >= room.height()) {
        return QString();
    }
    return QStringLiteral("%1: %2×%3 of %4×%5 px shows")
        .arg(controlName(control))
        .arg(std::max(0, shown.width()))
        .arg(std::max(0, shown.height()))
        .arg(whole.width())
        .arg(whole.height());
}

// A button of a set of which one is chosen, other than the chosen one: the keyboard comes to the
// set on the chosen one, and the arrows move along it.
bool reachedByArrows(const QWidget& widget)
{
    const auto* button = qobject_cast<const QAbstractButton*>(&widget);
    if (button == nullptr || !button->isCheckable() || button->isChecked()) {
        return false;
    }
    const QButtonGroup* group = button->group();
    if (group != nullptr && group->exclusive()) {
        return group->checkedButton() != nullptr;
    }
    return false;
}

void pictureAfterwards(TabStop& stop)
{
    if (stop.control != nullptr && stop.control->isVisible()) {
        stop.afterwards = focusArea(*stop.control);
    }
}

// Whether the stop's pictures differ by a mark along its width, or there is nothing to compare.
bool isMarked(const TabStop& stop)
{
    if (stop.control == nullptr || stop.afterwards.isNull() || stop.afterwards.size() != stop.withKeyboard.size()) {
        return true;
    }
    return markBetween(stop.withKeyboard, stop.afterwards).marked >= stop.withKeyboard.width();
}

// Pictures the stop again, with the keyboard brought back to it and moved on, until its mark shows or
// a generous time has passed: a page that filled a section late draws its controls squeezed until its
// layout has run, which only waiting lets happen. Gives up when Backtab does not lead back to it.
void pictureUntilMarked(TabStop& stop)
{
    // A stop still unmarked when the time is up is reported by the walk itself.
    static_cast<void>(QTest::qWaitFor(
        [&stop] {
            if (isMarked(stop)) {
                return true;
            }
            QWidget* next = QApplication::focusWidget();
            if (next == nullptr) {
                return true;
            }
            pressTab(*next, Qt::ShiftModifier);
            if (QApplication::focusWidget() != stop.control) {
                if (QWidget* back = QApplication::focusWidget()) {
                    pressTab(*back);
                }
                return true;
            }
            stop.place = placeInLayout(*stop.control);
            stop.withKeyboard = focusArea(*stop.control);
            pressTab(*stop.control);
            pictureAfterwards(stop);
            return isMarked(stop);
        },
        kReadingMilliseconds));
}

} // namespace

QString controlName(const QWidget& control)
{
    if (!control.objectName().isEmpty()) {
        return control.objectName();
    }
    QString text;
    if (const auto* button = qobject_cast<const QAbstractButton*>(&control)) {
        text = button->text().isEmpty() ? button->toolTip() : button->text();
    } else if (const auto* field = qobject_cast<const QLineEdit*>(&control)) {
        text = field->placeholderText();
    }
    if (text.isEmpty()) {
        text = control.accessibleName();
    }
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(control.metaObject()->className()), text);
}

QImage focusArea(QWidget& control)
{
    if (auto* view = qobject_cast<QAbstractItemView*>(&control); view != nullptr && view->currentIndex().isValid()) {
        return view->viewport()->grab(view->visualRect(view->currentIndex())).toImage();
    }
    if (auto* tabs = qobject_cast<QTabBar*>(&control); tabs != nullptr && tabs->currentIndex() >= 0) {
        return tabs->grab(tabs->tabRect(tabs->currentIndex())).toImage();
    }
    // A button box hands the keyboard to its default button but draws nothing round it.
    QWidget* shown = &control;
    while (shown->parentWidget() != nullptr && shown->parentWidget()->focusProxy() == shown &&
           qobject_cast<const QDialogButtonBox*>(shown->parentWidget()) == nullptr) {
        shown = shown->parentWidget();
    }
    return shown->grab().toImage();
}

std::vector<TabStop> walkTabChain(QWidget& area, int presses)
{
    std::vector<TabStop> stops;
    // A page that is still reading what it shows has no control yet.
    QWidget* first = nullptr;
    if (!QTest::qWaitFor([&] { return (first = firstStopOf(area)) != nullptr; })) {
        return stops;
    }
    // Onto the first stop with the keyboard: from it and back.
    first->setFocus(Qt::OtherFocusReason);
    if (!QTest::qWaitFor([first] { return first->hasFocus(); })) {
        return stops;
    }
    pressTab(*first);
    if (QWidget* after = QApplication::focusWidget()) {
        pressTab(*after, Qt::ShiftModifier);
    }
    QWidget* start = QApplication::focusWidget();
    // Whether Tab went only round the area: a window's own chain, a ring with no first stop.
    bool onlyInside = true;
    bool roundOnce = false;
    for (int pressed = 0; pressed < presses; ++pressed) {
        QWidget* focus = QApplication::focusWidget();
        if (focus == nullptr || (pressed > 0 && focus == start)) {
            roundOnce = focus != nullptr;
            break;
        }
        onlyInside = onlyInside && area.isAncestorOf(focus);
        const bool inside =
            area.isAncestorOf(focus) &&
            std::none_of(stops.begin(), stops.end(), [focus](const TabStop& stop) { return stop.control == focus; });
        if (inside) {
            stops.push_back({focus, placeInLayout(*focus), focusArea(*focus), {}});
        }
        pressTab(*focus);
        if (inside) {
            pictureAfterwards(stops.back());
            pictureUntilMarked(stops.back());
        }
    }
    // Round a ring the walk began where the chain happened to start: it reads from the stop where the
    // fewest steps go back, so the one step back from the last stop to the first is the ring closing.
    if (onlyInside && roundOnce) {
        std::size_t fewest = backSteps(stops);
        std::size_t bestStart = 0;
        for (std::size_t turn = 1; turn < stops.size(); ++turn) {
            std::vector<TabStop> turned = stops;
            std::rotate(turned.begin(), turned.begin() + static_cast<std::ptrdiff_t>(turn), turned.end());
            if (const std::size_t back = backSteps(turned); back < fewest) {
                fewest = back;
                bestStart = turn;
            }
        }
        std::rotate(stops.begin(), stops.begin() + static_cast<std::ptrdiff_t>(bestStart), stops.end());
    }
    return stops;
}

TabRound walkTabRound(QWidget& area, bool backwards, int presses)
{
    TabRound round;
    const auto press = [backwards](QWidget& focus) {
        if (backwards) {
            QTest::keyClick(&focus, Qt::Key_Backtab, Qt::ShiftModifier);
        } else {
            pressTab(focus);
        }
    };
    const auto inArea = [&area](const QWidget* widget) {
        return widget != nullptr && (widget == &area || area.isAncestorOf(widget));
    };
    // With the keyboard on no control, a key goes to the window.
    if (QApplication::focusWidget() == nullptr && area.isWindow()) {
        press(area);
    } else if (!inArea(QApplication::focusWidget())) {
        QWidget* first = nullptr;
        if (!QTest::qWaitFor([&] { return (first = firstStopOf(area)) != nullptr; })) {
            round.faults << QStringLiteral("no control takes the keyboard");
            return round;
        }
        first->setFocus(Qt::OtherFocusReason);
    }
    // Onto a stop by the keyboard, as a user comes to one: a press on and one back.
    for (const bool back : {false, true}) {
        QWidget* focus = QApplication::focusWidget();
        if (!inArea(focus)) {
            round.faults << QStringLiteral("the keyboard is on %1, not in %2")
                                .arg(focus != nullptr ? controlName(*focus) : QStringLiteral("no control"),
                                     controlName(area));
            return round;
        }
        if (back) {
            QTest::keyClick(focus, Qt::Key_Backtab, Qt::ShiftModifier);
        } else {
            pressTab(*focus);
        }
    }
    QWidget* start = QApplication::focusWidget();
    if (!inArea(start)) {
        round.faults << QStringLiteral("Tab and Shift+Tab leave the keyboard on %1")
                            .arg(start != nullptr ? controlName(*start) : QStringLiteral("no control"));
        return round;
    }
    for (int pressed = 0; pressed < presses; ++pressed) {
        QWidget* focus = QApplication::focusWidget();
        if (focus == nullptr) {
            round.faults << QStringLiteral("the keyboard is on no control after %1 presses").arg(pressed);
            return round;
        }
        if (pressed > 0 && focus == start) {
            round.cameBack = true;
            return round;
        }
        const auto seen = std::find_if(round.stops.begin(), round.stops.end(),
                                       [focus](const TabStop& stop) { return stop.control == focus; });
        if (seen != round.stops.end()) {
            QStringList loop;
            for (auto stop = seen; stop != round.stops.end(); ++stop) {
                loop << (stop->control != nullptr ? controlName(*stop->control) : QStringLiteral("a deleted control"));
            }
            round.faults << QStringLiteral("the keyboard goes round %1 and never back to %2")
                                .arg(loop.join(QStringLiteral(" → ")), controlName(*start));
            return round;
        }
        if (!inArea(focus)) {
            round.faults << QStringLiteral("the keyboard left for %1 in %2")
                                .arg(controlName(*focus), controlName(*focus->window()));
            return round;
        }
        round.stops.push_back({focus, placeInLayout(*focus), focusArea(*focus), {}});
        if (const QString cut = cutOff(*focus); !cut.isEmpty()) {
            round.offScreen << cut;
        }
        press(*focus);
        TabStop& left = round.stops.back();
        if (left.control == nullptr || !left.control->isVisible()) {
            continue;
        }
        // A ring of one stop needs no mark: the keyboard can be nowhere else.
        if (QApplication::focusWidget() != left.control) {
            left.afterwards = focusArea(*left.control);
        }
    }
    round.faults
        << QStringLiteral("the keyboard is not back at %1 after %2 presses").arg(controlName(*start)).arg(presses);
    return round;
}

std::vector<QWidget*> drawnControls(QWidget& area)
{
    std::vector<QWidget*> drawn;
    QList<QWidget*> widgets = area.findChildren<QWidget*>();
    widgets.prepend(&area);
    for (QWidget* widget : widgets) {
        if (widget->window() != area.window() || !widget->isVisible() || !widget->isEnabled() ||
            widget->size().isEmpty() || !(widget->focusPolicy() & Qt::TabFocus) || reachedByArrows(*widget)) {
            continue;
        }
        QWidget* control = deepestProxy(*widget);
        if (control->isVisible() && control->isEnabled() && (control == &area || area.isAncestorOf(control)) &&
            std::find(drawn.begin(), drawn.end(), control) == drawn.end()) {
            drawn.push_back(control);
        }
    }
    return drawn;
}

QStringList controlsLeftOut(const std::vector<QWidget*>& drawn, const std::vector<TabStop>& stops)
{
    QStringList left;
    for (QWidget* control : drawn) {
        const bool reached = std::any_of(stops.begin(), stops.end(), [control](const TabStop& stop) {
            return stop.control == control || (stop.control != nullptr && deepestProxy(*stop.control) == control);
        });
        if (!reached) {
            left << controlName(*control);
        }
    }
    return left;
}

MarkMeasure markBetween(const QImage& one, const QImage& other)
{
    MarkMeasure measure;
    if (one.size() != other.size()) {
        return measure;
    }
    for (int y = 0; y < one.height(); ++y) {
        for (int x = 0; x < one.width(); ++x) {
            const double contrast = Theme::contrast(one.pixelColor(x, y), other.pixelColor(x, y));
            measure.strongest = std::max(measure.strongest, contrast);
            measure.marked += contrast >= Theme::kControlContrast ? 1 : 0;
        }
    }
    return measure;
}

QStringList faintStops(const std::vector<TabStop>& stops)
{
    QStringList faint;
    for (const TabStop& stop : stops) {
        // A stop rebuilt or hidden by the keyboard's leaving has no picture to compare with.
        if (stop.control == nullptr || stop.afterwards.isNull() || stop.afterwards.size() != stop.withKeyboard.size()) {
            continue;
        }
        const MarkMeasure measure = markBetween(stop.withKeyboard, stop.afterwards);
        if (measure.marked < stop.withKeyboard.width()) {
            faint << QStringLiteral("%1: %2 of %3 px at 3:1 (the most %4:1)")
                         .arg(controlName(*stop.control))
                         .arg(measure.marked)
                         .arg(stop.withKeyboard.width())
                         .arg(measure.strongest, 0, 'f', 2);
        }
    }
    return faint;
}

QStringList stepsAgainstDrawnOrder(const std::vector<TabStop>& stops)
{
    QStringList back;
    for (std::size_t at = 1; at < stops.size(); ++at) {
        const TabStop& from = stops[at - 1];
        const TabStop& to = stops[at];
        if (from.control != nullptr && to.control != nullptr && goesBack(from.place, to.place)) {
            back << QStringLiteral("%1 → %2").arg(controlName(*from.control), controlName(*to.control));
        }
    }
    return back;
}

QString hiddenInScrollArea(const QWidget& control)
{
    for (const QWidget* above = control.parentWidget(); above != nullptr && !above->isWindow();
         above = above->parentWidget()) {
        const auto* area = qobject_cast<const QAbstractScrollArea*>(above);
        if (area == nullptr || !area->viewport()->isAncestorOf(&control)) {
            continue;
        }
        const QRect view = area->viewport()->rect();
        const QRect place(control.mapTo(area->viewport(), QPoint(0, 0)), control.size());
        const QRect shown = place & view;
        const bool whole = shown.width() >= std::min(place.width(), view.width()) &&
                           shown.height() >= std::min(place.height(), view.height());
        if (!whole) {
            return QStringLiteral("%1 stands at %2,%3 %4x%5 in %6's view of %7x%8")
                .arg(controlName(control))
                .arg(place.x())
                .arg(place.y())
                .arg(place.width())
                .arg(place.height())
                .arg(controlName(*area))
                .arg(view.width())
                .arg(view.height());
        }
    }
    return QString();
}

} // namespace korvane::test
