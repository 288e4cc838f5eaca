/*
 * Pairs English with the country of the numeric formatting locale; a code Qt cannot map, such as
 * an empty one, gives plain English.
 */
#include "app/WidgetLocale.h"

#include "models/UserLocale.h"

#include <string>

namespace korvane::WidgetLocale {

QLocale forUser()
{
    const std::string region = UserLocale::formattingLocale(UserLocale::Category::numeric).getCountry();
    const QLocale::Territory territory = QLocale::codeToTerritory(QString::fromStdString(region));
    return territory == QLocale::AnyTerritory ? QLocale(QLocale::English) : QLocale(QLocale::English, territory);
}

void install()
{
    QLocale::setDefault(forUser());
}

} // namespace korvane::WidgetLocale
