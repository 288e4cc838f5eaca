#pragma once

#include <QLabel>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace korvane::test {

/// The texts a widget shows in its labels (a failure note's too): every visible, non-empty one, one a line.
inline QString shownLabels(const QWidget& widget)
{
    QStringList texts;
    for (const QLabel* label : widget.findChildren<QLabel*>()) {
        if (label->isVisibleTo(&widget) && !label->text().isEmpty()) {
            texts << label->text();
        }
    }
    return texts.join(QLatin1Char('\n'));
}

} // namespace korvane::test
