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
