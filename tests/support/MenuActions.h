#pragma once

#include <QAction>
#include <QMenu>
#include <QStringList>

namespace korvane::test {

/// The texts of a menu's items in order; a separator's is empty.
inline QStringList actionTexts(const QMenu& menu)
{
    QStringList texts;
    for (const QAction* action : menu.actions()) {
        texts << action->text();
    }
    return texts;
}

/// A text as a menu item, button or tab draws it: "&&" shows one "&", and a lone "&" marks the next
/// character as the mnemonic and is not drawn.
inline QString shownText(const QString& text)
{
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'&' && i + 1 < text.size()) {
            ++i;
        }
        shown += text.at(i);
    }
    return shown;
}

inline QString shownText(const QAction& action)
{
    return shownText(action.text());
}

/// The first item with that text, or null.
inline QAction* actionNamed(const QMenu& menu, const QString& text)
{
    for (QAction* action : menu.actions()) {
        if (action->text() == text) {
            return action;
        }
    }
    return nullptr;
}

} // namespace korvane::test
