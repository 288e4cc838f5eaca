#pragma once

#include <QString>
#include <string_view>

/// Outside text (the store's, the library's, a file's) as the window shows it: without the characters
/// that act instead of showing (`UnicodeText::isActingControl`: C0 and C1 controls other than line feed
/// and tab, DEL, bidirectional overrides and isolates), each damaged UTF-8 sequence U+FFFD. The notifier
/// and the command line leave out the same characters.
namespace korvane::ShownText {

QString from(std::string_view text);

QString cleaned(const QString& text);

} // namespace korvane::ShownText
