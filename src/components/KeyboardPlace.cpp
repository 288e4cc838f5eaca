#include "components/KeyboardPlace.h"

#include "app/Handoff.h"
#include "components/TabOrder.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>
#include <algorithm>
#include <tuple>
#include <vector>

namespace korvane {

namespace {

// Shown round a control that the keyboard scrolls into view.
constexpr int kRevealedRingRoom = 6;
// How many layouts, one inside the next, a control's size goes through up to its scroll area.
constexpr int kLayoutLevels = 4;

bool inUse(const QWidget& widget)
{
    return widget.isVisible() && widget.isEnabled();
}

bool takesTab(const QWidget& widget)
{
    return (widget.focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

constexpr const char* kScreenProperty = "korvaneKeyboardScreen";
constexpr const char* kNeverHandedProperty = "korvaneNeverHandedTheKeyboard";

bool neverHanded(const QWidget& control)
{
    return control.property(kNeverHandedProperty).toBool();
}

bool isScreen(const QWidget& widget)
{
    return widget.property(kScreenProperty).toBool();
}

// The screen that holds `widget`, or is it; nothing outside every screen.
QWidget* screenOf(QWidget& widget)
{
    for (QWidget* above = &widget; above != nullptr; above = above->isWindow() ? nullptr : above->parentWidget()) {
        if (isScreen(*above)) {
            return above;
        }
    }
    return nullptr;
}

// The nearest widget above `widget` that still shows and acts, inside its window.
QWidget* inUseAbove(QWidget& widget)
{
    for (QWidget* above = widget.parentWidget(); above != nullptr; above = above->parentWidget()) {
        if (inUse(*above)) {
            return above;
        }
        if (above->isWindow()) {
            break;
        }
    }
    return nullptr;
}

// Where a control that lost the focus because it went out of use itself stood: the nearest widget
// above it that still shows and acts (its window at the most). Nothing when the control is still in
// use, or its window went away with it.
QWidget* placeLeftBy(QWidget& control)
{
    if (control.isWindow() || inUse(control) || !control.window()->isVisible()) {
        return nullptr;
    }
    return inUseAbove(control);
}

enum class Mover
{
    user,
    keyboardPlace,
};

// Whether `place` holds a control in use that takes Tab besides `control`.
bool holdsAnotherControl(const QWidget& place, const QWidget& control)
{
    const QList<QWidget*> inside = place.findChildren<QWidget*>();
    return std::any_of(inside.begin(), inside.end(), [&control](const QWidget* widget) {
        return widget != &control && !widget->isWindow() && inUse(*widget) && takesTab(*widget);
    });
}

// The control Tab (`forward`) or Shift+Tab comes to from `from` in its window's chain, as Qt picks it:
// one in use that takes Tab and hands it to no proxy; for a move of our own, none that takes something
// away. Nothing when the chain holds none.
QWidget* neighbour(QWidget& from, bool forward, Mover mover = Mover::user)
{
    QWidget* window = from.window();
    for (QWidget* next = forward ? from.nextInFocusChain() : from.previousInFocusChain(); next != &from;
         next = forward ? next->nextInFocusChain() : next->previousInFocusChain()) {
        if (next->window() == window && next != window && inUse(*next) && takesTab(*next) &&
            next->focusProxy() == nullptr && (mover == Mover::user || !neverHanded(*next))) {
            return next;
        }
    }
    return nullptr;
}

// The control that takes the keyboard for `heir`: the heir itself where it takes Tab, else the first of
// its controls in use in its window's chain; never one that takes something away.
// (Shown as the window stands now: a widget that is hiding still reads as visible to Qt.)
QWidget* controlFor(QWidget& heir)
{
    const auto usable = [](const QWidget& widget) {
        return widget.isEnabled() && widget.window()->isVisible() && widget.isVisibleTo(widget.window());
    };
    const auto control = [&usable](QWidget& widget) {
        return usable(widget) && takesTab(widget) && widget.focusProxy() == nullptr && !neverHanded(widget);
    };
    if (!usable(heir)) {
        return nullptr;
    }
    if (control(heir)) {
        return &heir;
    }
    for (QWidget* next = heir.nextInFocusChain(); next != &heir; next = next->nextInFocusChain()) {
        if (heir.isAncestorOf(next) && control(*next)) {
            return next;
        }
    }
    return nullptr;
}

// A screen's first control, in the order its parts stand where it keeps that order: its parts made
// since the last Tab stand at the end of the window's chain until then.
QWidget* firstControlOf(QWidget& screen)
{
    if (keepsLayoutOrder(screen)) {
        followLayoutOrder(screen);
    }
    return controlFor(screen);
}

constexpr const char* kPassesOnProperty = "korvanePassesKeyboardOnWhenSpent";

bool passesOnWhenSpent(const QWidget& control)
{
    return control.property(kPassesOnProperty).toBool();
}

bool movedByKeyboard(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
}

// Scrolls each scroll area that holds `control`, the innermost first, until the control shows in it.
// Tab within an area does so by itself; Tab into one from outside it, a shortcut or the keyboard
// handed back do not.
void reveal(QWidget& control)
{
    // A page that has just grown (a section arrived) has not laid itself out yet: until it does, the
    // control stands squeezed, or where it no longer is. Each layout run may ask for the one above it.
    for (int level = 0; level < kLayoutLevels; ++level) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    for (QWidget* above = control.parentWidget(); above != nullptr && !above->isWindow();
         above = above->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(above);
        if (area != nullptr && area->widget() != nullptr && area->widget()->isAncestorOf(&control)) {
            // The whole control and the room of its ring, not only a field's cursor, as
            // ensureWidgetVisible() takes it.
            const QRect place(control.mapTo(area->widget(), QPoint(0, 0)), control.size());
            area->ensureVisible(place.center().x(), place.center().y(), place.width() / 2 + kRevealedRingRoom,
                                place.height() / 2 + kRevealedRingRoom);
        }
    }
}

} // namespace

KeyboardPlace*& KeyboardPlace::installed()
{
    static KeyboardPlace* place = nullptr;
    return place;
}

void KeyboardPlace::install()
{
    KeyboardPlace*& place = installed();
    if (place == nullptr) {
        place = new KeyboardPlace(qApp);
        connect(qApp, &QApplication::focusChanged, place, &KeyboardPlace::follow);
        qApp->installEventFilter(place);
    }
}

bool KeyboardPlace::isIn(const QWidget& area)
{
    // The window's own: an inactive window hands it back to that control when it is active again.
    const QWidget* focus = area.window()->focusWidget();
    if (focus != nullptr && (focus == &area || area.isAncestorOf(focus))) {
        return true;
    }
    // Without the application's follower nothing waits on a window.
    const KeyboardPlace* place = installed();
    if (place == nullptr || !place->held()) {
        return false;
    }
    const auto inArea = [&area](const QWidget* widget) {
        return widget != nullptr && (widget == &area || area.isAncestorOf(widget));
    };
    return inArea(place->m_waiting) || (place->m_waiting == nullptr && inArea(place->m_place));
}

void KeyboardPlace::handTo(std::initializer_list<QWidget*> heirs)
{
    KeyboardPlace* place = installed();
    for (QWidget* heir : heirs) {
        if (QWidget* control = heir != nullptr ? controlFor(*heir) : nullptr) {
            if (place != nullptr) {
                place->stopWaiting();
            }
            control->setFocus(Qt::OtherFocusReason);
            reveal(*control);
            return;
        }
    }
    // Waiting for an heir is the follower's work: without it Qt's own choice stands.
    if (place != nullptr && heirs.size() > 0 && *heirs.begin() != nullptr) {
        place->waitFor(**heirs.begin());
    }
}

void KeyboardPlace::passOnWhenSpent(QWidget& control)
{
    control.setProperty(kPassesOnProperty, true);
}

void KeyboardPlace::makeScreen(QWidget& screen)
{
    screen.setProperty(kScreenProperty, true);
}

void KeyboardPlace::neverHandTo(QWidget& control)
{
    control.setProperty(kNeverHandedProperty, true);
}

void KeyboardPlace::follow(QWidget* old, QWidget* now)
{
    QPointer<QWidget> revealed = now != nullptr && now == m_revealing ? now : nullptr;
    m_revealing = nullptr;
    const bool waiting = m_holder != nullptr && old != nullptr;
    if (now != nullptr && !now->isWindow() && now->focusPolicy() == Qt::NoFocus && screenOf(*now) != nullptr) {
        // Handed to a part of a screen that takes no key, as a stack turned to it does: the keyboard
        // goes on waiting, or waits for a control of that part.
        if (m_holder != nullptr && now->window() == m_holder->window()) {
            landAgain();
        } else {
            waitFor(*now);
        }
    } else if (waiting && old == m_landed && !inUse(*old)) {
        // The control it was handed meanwhile went out of use itself: the wait goes on.
        landAgain();
    } else if (waiting && old == m_landed && now == nullptr) {
        // Deleted, or its focus cleared: once that is done.
        postToMain(this, [this] {
            if (m_holder != nullptr && m_landed == nullptr && QApplication::focusWidget() == nullptr) {
                landAgain();
            }
        });
    } else if (waiting && (old == m_holder || old == m_landed) && now != nullptr && now != m_waiting &&
               now->window() == m_holder->window()) {
        // The user moved the keyboard on in the window: it no longer waits. (When the window loses the
        // keyboard for a while, to nowhere or to another window, it comes back.)
        stopWaiting();
    } else if (old != nullptr && old != m_holder && (now == nullptr || now->window() == old->window())) {
        leave(*old, now);
    }
    // Only where the keyboard stays: not on a control Qt passed the focus on to before it waited.
    if (revealed != nullptr && QApplication::focusWidget() == revealed) {
        reveal(*revealed);
    }
}

void KeyboardPlace::leave(QWidget& old, QWidget* now)
{
    if (QWidget* place = placeLeftBy(old); place != nullptr && !passesOnWhenSpent(old)) {
        wait(old, *place);
    } else if (place != nullptr && now == nullptr) {
        // Qt found no control to hand the keyboard on to: the chain's next one in use, if any.
        if (QWidget* next = neighbour(old, true, Mover::keyboardPlace)) {
            next->setFocus(Qt::TabFocusReason);
        }
    } else if (place == nullptr && now == nullptr && inUse(old) && old.window()->isActiveWindow()) {
        // A control in use lost the keyboard to nothing: deleted where it stood (with the part round
        // it, maybe), or its focus cleared. Once that is done, the nearest part round a deleted one
        // that still shows takes the keyboard.
        const QPointer<QWidget> control = &old;
        const QPointer<QWidget> handed = now;
        std::vector<QPointer<QWidget>> around;
        for (QWidget* above = old.parentWidget(); above != nullptr && !above->isWindow();
             above = above->parentWidget()) {
            around.emplace_back(above);
        }
        postToMain(this, [this, control, handed, around] {
            if (control != nullptr || QApplication::focusWidget() != handed.data()) {
                return;
            }
            const auto shown = std::find_if(around.begin(), around.end(), [](const QPointer<QWidget>& above) {
                return above != nullptr && inUse(*above);
            });
            if (shown != around.end() && QApplication::activeWindow() == (*shown)->window()) {
                waitFor(**shown);
            }
        });
    }
}

void KeyboardPlace::landAgain()
{
    m_landed = nullptr;
    if (m_place == nullptr || !landMeanwhile(*m_place)) {
        m_holder->setFocus(Qt::OtherFocusReason);
    }
}

void KeyboardPlace::wait(QWidget& control, QWidget& place)
{
    stopWaiting();
    m_waiting = &control;
    m_place = &place;
    // A line rebuilt as its work goes on held the control alone; a control that comes into use in a
    // wider part of the window is not one made anew where it stood.
    m_placeTakesReplacement = !holdsAnotherControl(place, control);
    // Not the parent: a group box, say, hands the focus on to its first control.
    m_holder = control.window();
    // Where Tab and Shift+Tab go on from, should the control itself go away.
    m_after = neighbour(control, true);
    m_before = neighbour(control, false);
    // Disabled while its work runs, the control comes back as itself, and the window holds the keyboard
    // for it meanwhile. One that hid leaves it on what stood round it, or on its screen's first control.
    if (control.isVisible() || !landMeanwhile(place)) {
        m_holder->setFocus(Qt::OtherFocusReason);
    }
    // A scroll area that passed the focus on scrolls to the control it passed it to once this returns:
    // the areas round the place stay where the user had them.
    std::vector<std::tuple<QPointer<QAbstractScrollArea>, int, int>> kept;
    for (QWidget* above = &place; above != nullptr && !above->isWindow(); above = above->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(above)) {
            kept.emplace_back(area, area->horizontalScrollBar()->value(), area->verticalScrollBar()->value());
        }
    }
    if (!kept.empty()) {
        postToMain(this, [kept] {
            for (const auto& [area, across, down] : kept) {
                if (area != nullptr) {
                    area->horizontalScrollBar()->setValue(across);
                    area->verticalScrollBar()->setValue(down);
                }
            }
            // A control handed the keyboard meanwhile stays in view.
            if (QWidget* focus = QApplication::focusWidget(); focus != nullptr && !focus->isWindow()) {
                reveal(*focus);
            }
        });
    }
}

void KeyboardPlace::waitFor(QWidget& heir)
{
    if (!heir.window()->isVisible()) {
        return;
    }
    stopWaiting();
    // Only a control is handed the keyboard back as itself; an area hands it to a control of its own.
    m_waiting = takesTab(heir) ? &heir : nullptr;
    m_place = &heir;
    m_placeTakesReplacement = true;
    m_holder = heir.window();
    m_after = neighbour(heir, true);
    m_before = neighbour(heir, false);
    if (!landMeanwhile(heir)) {
        m_holder->setFocus(Qt::OtherFocusReason);
    }
}

bool KeyboardPlace::landMeanwhile(QWidget& place)
{
    QWidget* screen = screenOf(place);
    QWidget* control = screen != nullptr ? controlFor(place) : nullptr;
    if (control == nullptr && screen != nullptr) {
        control = firstControlOf(*screen);
    }
    // A screen left with no control at all (a page answered with nothing to list): the control before
    // it, where Shift+Tab goes, rather than nothing; one that comes into use in the screen takes over.
    if (control == nullptr && screen != nullptr) {
        control = neighbour(*screen, false, Mover::keyboardPlace);
    }
    if (control == nullptr) {
        return false;
    }
    // Set first: the focus moving to it is no move of the user's.
    m_landed = control;
    control->setFocus(Qt::OtherFocusReason);
    reveal(*control);
    return true;
}

bool KeyboardPlace::held() const
{
    if (m_holder == nullptr) {
        return false;
    }
    const QWidget* focus = m_holder->focusWidget();
    return focus == m_holder || (m_landed != nullptr && focus == m_landed);
}

bool KeyboardPlace::landedBesideScreen() const
{
    QWidget* screen = m_place != nullptr ? screenOf(*m_place) : nullptr;
    return m_landed != nullptr && screen != nullptr && m_holder->focusWidget() == m_landed &&
           !screen->isAncestorOf(m_landed);
}

bool KeyboardPlace::takesReplacement(const QWidget& widget) const
{
    // Inside the part of the window that went on showing, while the control itself is gone or hidden: a
    // disabled one comes back as itself. The window, or a whole screen, is too wide a place to tell a
    // control made anew where it stood from any other.
    if (m_place == nullptr || !m_placeTakesReplacement || m_place == m_holder || isScreen(*m_place) ||
        !takesTab(widget) || neverHanded(widget) || !m_place->isAncestorOf(&widget)) {
        return false;
    }
    return m_waiting == nullptr || !m_waiting->isVisible();
}

void KeyboardPlace::stopWaiting()
{
    m_landed = nullptr;
    m_placeTakesReplacement = false;
    m_waiting = nullptr;
    m_place = nullptr;
    m_holder = nullptr;
    m_after = nullptr;
    m_before = nullptr;
}

bool KeyboardPlace::goOn(bool forward)
{
    // From the control itself while it is still in the window's chain (controls may have come in use
    // beside it since), else from the control that stood beside it.
    QWidget* to = m_waiting != nullptr && m_waiting->window() == m_holder ? neighbour(*m_waiting, forward) : nullptr;
    if (to == nullptr) {
        QWidget* beside = forward ? m_after : m_before;
        to = beside != nullptr && inUse(*beside) ? beside : nullptr;
    }
    if (to == nullptr || to->window() != m_holder) {
        return false;
    }
    stopWaiting();
    to->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void KeyboardPlace::handBack(QWidget& control)
{
    const bool keyboardWaits = held();
    stopWaiting();
    if (keyboardWaits) {
        control.setFocus(Qt::OtherFocusReason);
        reveal(control);
    }
}

bool KeyboardPlace::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched->isWidgetType()) {
        return false;
    }
    auto& widget = static_cast<QWidget&>(*watched);
    switch (event->type()) {
    case QEvent::KeyPress: {
        // Tab on the window that holds the keyboard goes on from where the control stood, not from the
        // window's first control.
        const auto& key = static_cast<const QKeyEvent&>(*event);
        const bool plain = (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0;
        if (&widget != m_holder || QApplication::focusWidget() != m_holder || !plain) {
            break;
        }
        if (key.key() == Qt::Key_Backtab || (key.key() == Qt::Key_Tab && (key.modifiers() & Qt::ShiftModifier))) {
            return goOn(false);
        }
        if (key.key() == Qt::Key_Tab) {
            return goOn(true);
        }
        break;
    }
    case QEvent::FocusIn:
        if (movedByKeyboard(static_cast<const QFocusEvent&>(*event).reason())) {
            m_revealing = &widget;
        }
        break;
    case QEvent::Show:
    case QEvent::EnabledChange:
        if (m_holder == nullptr || !inUse(widget)) {
            break;
        }
        // The control itself is back, or one made anew where it stood.
        if (&widget == m_waiting || takesReplacement(widget)) {
            handBack(widget);
        } else if ((m_holder->focusWidget() == m_holder || landedBesideScreen()) && m_place != nullptr &&
                   takesTab(widget) && !neverHanded(widget)) {
            // The window holds it, its screen having had no control: one has come.
            if (QWidget* screen = screenOf(*m_place); screen != nullptr && screen->isAncestorOf(&widget)) {
                landMeanwhile(*m_place);
            }
        }
        break;
    default:
        break;
    }
    return false;
}

} // namespace korvane
