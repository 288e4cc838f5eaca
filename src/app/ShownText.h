#pragma once

#include <QString>
#include <string_view>

/// Outside text (the store's, the library's, a file's) as the window shows it: each line break one line
/// feed, without the characters that act instead of showing (`UnicodeText::isActingControl`: C0 and C1
/// controls other than line feed and tab, DEL, bidirectional overrides and isolates), each damaged UTF-8
/// sequence U+FFFD (`UnicodeText::withShownLineBreaks`). The notifier and the command line leave out the
/// same characters.
namespace korvane::ShownText {

QString from(std::string_view text);

QString cleaned(const QString& text);

/// A field of one line (a name, a genre, a title) as the window shows it: `from`, each run of line
/// breaks between two pieces of it one space (`UnicodeText::shownOnOneLine`), so that it never starts
/// a line of its own in a heading, a list of changes or a box.
QString lineFrom(std::string_view text);

/// `lineFrom` for a text the window has already read.
QString line(const QString& text);

} // namespace korvane::ShownText
