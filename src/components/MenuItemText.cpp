#include "components/MenuItemText.h"

namespace korvane {

QString menuItemText(const QString& plainText)
{
    QString text = plainText;
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace korvane
