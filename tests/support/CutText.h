#pragma once

#include <QStringList>

class QWidget;

namespace korvane::test {

// Texts that a widget shows cut short: a text is cut when its width in its font exceeds the room
// its widget gives it.

/// The visible buttons, segments and pickers inside `within` whose label is cut, each named with
/// the room it needs and has.
QStringList cutControlLabels(const QWidget& within);

/// The visible one-line labels (titles, subtitles, status lines) and empty fields' placeholders
/// inside `within` that are cut.
QStringList cutTitlesAndPlaceholders(const QWidget& within);

/// The visible labels inside `within` that wrap their text (messages, explanations) and have less
/// height than their lines need at their width.
QStringList cutWrappedTexts(const QWidget& within);

} // namespace korvane::test
