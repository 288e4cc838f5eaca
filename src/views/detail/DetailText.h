#pragma once

#include "components/Theme.h"
#include "views/settings/FormText.h"

#include <QLabel>

namespace korvane::DetailText {

// The labels the detail page's sections are made of: plain text in a text style and a tone of the
// palette's text colour.

using FormText::Tone;

QLabel* label(const QString& text, Theme::TextStyle style, Tone tone, QWidget* parent,
              QFont::Weight weight = QFont::Normal);

/// A section's title.
QLabel* headline(const QString& text, QWidget* parent);

/// A value the reader may select and copy; wraps.
QLabel* selectable(const QString& text, Theme::TextStyle style, QWidget* parent);

} // namespace korvane::DetailText
