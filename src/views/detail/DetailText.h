#pragma once

#include "components/Theme.h"

#include <QLabel>

namespace korvane::DetailText {

// The labels the detail page's sections are made of: plain text, in a text style and a level of the
// palette's text colour.

enum class Level
{
    primary,
    secondary,
    tertiary,
};

QLabel* label(const QString& text, Theme::TextStyle style, Level level, QWidget* parent,
              QFont::Weight weight = QFont::Normal);

/// A section's title.
QLabel* headline(const QString& text, QWidget* parent);

/// A value the reader may select and copy; wraps.
QLabel* selectable(const QString& text, Theme::TextStyle style, QWidget* parent);

} // namespace korvane::DetailText
