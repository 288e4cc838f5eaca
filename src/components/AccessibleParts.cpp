#include "components/AccessibleParts.h"

#include "components/CapsuleBadge.h"
#include "components/LinkButton.h"

#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QWidget>

namespace korvane::AccessibleParts {

namespace {

constexpr char kDecorative[] = "korvaneDecorative";

class DecorativeInterface : public QAccessibleWidget
{
public:
    explicit DecorativeInterface(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Graphic)
    {}

    QAccessible::State state() const override
    {
        QAccessible::State shown = QAccessibleWidget::state();
        shown.invisible = true;
        shown.focusable = false;
        return shown;
    }

    QString text(QAccessible::Text) const override { return {}; }

    QStringList actionNames() const override { return {}; }
};

/// A button read by its title as written: the title of a link is store text, whose "&" is no mnemonic.
class PressableInterface : public QAccessibleWidget
{
public:
    PressableInterface(QAbstractButton* button, QAccessible::Role role)
        : QAccessibleWidget(button, role)
    {}

    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            return button()->text();
        }
        return QAccessibleWidget::text(kind);
    }

    QStringList actionNames() const override
    {
        return button()->isEnabled() ? QStringList{pressAction()} + QAccessibleWidget::actionNames()
                                     : QAccessibleWidget::actionNames();
    }

    void doAction(const QString& actionName) override
    {
        if (actionName == pressAction() && button()->isEnabled()) {
            button()->click();
            return;
        }
        QAccessibleWidget::doAction(actionName);
    }
};

/// A badge is a button only while it takes input; otherwise it is text, with no action to offer.
class BadgeInterface : public PressableInterface
{
public:
    explicit BadgeInterface(CapsuleBadge* badge)
        : PressableInterface(badge, QAccessible::Button)
    {}

    CapsuleBadge* badge() const { return static_cast<CapsuleBadge*>(widget()); }

    QAccessible::Role role() const override
    {
        return badge()->isInteractive() ? QAccessible::Button : QAccessible::StaticText;
    }

    QStringList actionNames() const override
    {
        return badge()->isInteractive() ? PressableInterface::actionNames() : QStringList();
    }

    void doAction(const QString& actionName) override
    {
        if (badge()->isInteractive()) {
            PressableInterface::doAction(actionName);
        }
    }
};

/// A button that opens its menu at once: Show Menu, the one action it offers, opens the menu (Qt's own
/// interface offers it and does nothing).
class MenuButtonInterface : public QAccessibleWidget
{
public:
    explicit MenuButtonInterface(QToolButton* button)
        : QAccessibleWidget(button, QAccessible::ButtonMenu)
    {}

    QToolButton* button() const { return static_cast<QToolButton*>(widget()); }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            return withoutMnemonic(button()->text());
        }
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override
    {
        QAccessible::State shown = QAccessibleWidget::state();
        shown.hasPopup = true;
        shown.pressed = button()->isDown();
        return shown;
    }

    QStringList actionNames() const override
    {
        return button()->isEnabled() ? QStringList{showMenuAction()} : QStringList();
    }

    void doAction(const QString& actionName) override
    {
        if (actionName == showMenuAction() && button()->isEnabled()) {
            // Once the call returns: a menu runs until it closes, and the screen reader waits for its answer.
            QMetaObject::invokeMethod(button(), &QToolButton::showMenu, Qt::QueuedConnection);
        }
    }

private:
    // "&&" is an ampersand as written; a single "&" marks the next letter's shortcut.
    static QString withoutMnemonic(const QString& text)
    {
        QString plain;
        for (qsizetype at = 0; at < text.size(); ++at) {
            if (text[at] == u'&' && at + 1 < text.size()) {
                ++at;
            }
            plain += text[at];
        }
        return plain;
    }
};

/// A window made of a plain widget is read as a window, as Qt reads its own main windows and dialogs.
class PlainWindowInterface : public QAccessibleWidget
{
public:
    explicit PlainWindowInterface(QWidget* widget)
        : QAccessibleWidget(widget)
    {}

    QAccessible::Role role() const override
    {
        const Qt::WindowType type = widget()->windowType();
        return widget()->isWindow() && (type == Qt::Window || type == Qt::Widget) ? QAccessible::Window
                                                                                  : QAccessible::Client;
    }
};

QAccessibleInterface* interfaceFor(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr) {
        return nullptr;
    }
    if (isDecorative(*widget)) {
        return new DecorativeInterface(widget);
    }
    if (auto* badge = qobject_cast<CapsuleBadge*>(widget)) {
        return new BadgeInterface(badge);
    }
    if (auto* link = qobject_cast<LinkButton*>(widget)) {
        return new PressableInterface(link, QAccessible::Button);
    }
    if (auto* button = qobject_cast<QToolButton*>(widget);
        button != nullptr && button->menu() != nullptr && button->popupMode() == QToolButton::InstantPopup) {
        return new MenuButtonInterface(button);
    }
    // Only this application's own widgets: Qt's (a menu, a line edit) have interfaces of their own.
    const QMetaObject* type = widget->metaObject();
    if (type->superClass() == &QWidget::staticMetaObject && QByteArray(type->className()).startsWith("korvane::")) {
        return new PlainWindowInterface(widget);
    }
    return nullptr;
}

/// A button is given its menu after Qt made its interface (its title set first announces a change,
/// which makes one): once the button shows, made as it is, the interface is made anew.
class MenuButtonFollower : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            auto* button = qobject_cast<QToolButton*>(watched);
            if (button != nullptr && button->menu() != nullptr && button->popupMode() == QToolButton::InstantPopup) {
                QAccessibleInterface* made = QAccessible::queryAccessibleInterface(button);
                if (made != nullptr && dynamic_cast<MenuButtonInterface*>(made) == nullptr) {
                    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void install()
{
    [[maybe_unused]] static const bool installed = [] {
        QAccessible::installFactory(interfaceFor);
        return true;
    }();
    // The filter goes with its application object; a new one is followed anew.
    static QPointer<MenuButtonFollower> follower;
    if (follower == nullptr && qApp != nullptr) {
        follower = new MenuButtonFollower(qApp);
        qApp->installEventFilter(follower);
    }
}

void markDecorative(QWidget& widget)
{
    install();
    widget.setProperty(kDecorative, true);
    // An interface made before the mark (a label announces its text as it is set) is made anew.
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&widget);
    if (made != nullptr && dynamic_cast<DecorativeInterface*>(made) == nullptr) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
}

void markDecorative(const QAction& action)
{
    // The widgets an action is added to (a field showing it as its leading symbol) are among its associated
    // objects too, and stay read; only the widgets that show the action are its decoration.
    for (QObject* shown : action.associatedObjects()) {
        auto* widget = qobject_cast<QWidget*>(shown);
        if (widget != nullptr && qobject_cast<QLineEdit*>(widget) == nullptr) {
            markDecorative(*widget);
        }
    }
}

bool isDecorative(const QWidget& widget)
{
    return widget.property(kDecorative).toBool();
}

} // namespace korvane::AccessibleParts
