#pragma once

#include <QIcon>
#include <QString>
#include <string_view>

namespace korvane {

/// The one map from the symbol names that records and screens use (sidebar items, search presets,
/// collections, badges) to icons: the desktop theme's icon when the theme has one, else our own SVG
/// drawn in the palette's text colour. Main thread.
class IconTable
{
public:
    /// A name the table does not know gets a neutral placeholder icon.
    static QIcon icon(std::string_view symbolName);

    static bool contains(std::string_view symbolName);

    /// The bundled SVG of a known symbol, as a resource path; empty for an unknown one.
    static QString resourcePath(std::string_view symbolName);
};

/// Shorthand for IconTable::icon().
inline QIcon iconForSymbol(std::string_view symbolName)
{
    return IconTable::icon(symbolName);
}

} // namespace korvane
