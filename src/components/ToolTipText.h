#pragma once

#include <QString>

namespace korvane {

/// A plain text that holds a name or an address from the store, a path or an error's words, as a tool
/// tip: a tip that looks like markup is read as markup, so such a text is escaped to show as written
/// and load nothing.
QString toolTipText(const QString& plainText);

} // namespace korvane
