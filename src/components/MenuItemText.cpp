/*
 * Cleans a text, then doubles its ampersands: "R&D" becomes "R&&D".
 */
#include "components/MenuItemText.h"

#include "app/ShownText.h"

namespace korvane {

QString menuItemText(const QString& plainText)
{
    QString text = ShownText::cleaned(plainText);
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace korvane
