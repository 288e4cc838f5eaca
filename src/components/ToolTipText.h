#pragma once

#include <QString>

namespace korvane {

/// A plain text that holds a name or an address from the store, a path or an error's words, as a tool
/// tip: without the characters that act instead of showing. The tool tip shows it as plain text
/// (`PlainTextWidgets`), so that it loads nothing and shows markup as written.
QString toolTipText(const QString& plainText);

} // namespace korvane
