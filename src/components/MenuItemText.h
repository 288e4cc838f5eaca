#pragma once

#include <QString>

namespace korvane {

/// A plain text, such as a name from the store or the user, as the text of a menu item, a button
/// or a tab: each "&" shows as itself instead of marking a mnemonic.
QString menuItemText(const QString& plainText);

} // namespace korvane
