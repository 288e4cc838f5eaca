/*
 * Finds a font whose digits are equally wide by comparing the advances of "1" to "9" with that of
 * "0", and falls back to the system's fixed-pitch font when one differs.
 */
#include "components/TabularDigits.h"

#include <QFontDatabase>
#include <QFontMetricsF>

namespace korvane {

bool hasTabularDigits(const QFont& font)
{
    const QFontMetricsF metrics(font);
    const qreal zero = metrics.horizontalAdvance(QLatin1Char('0'));
    for (char digit = '1'; digit <= '9'; ++digit) {
        if (!qFuzzyCompare(metrics.horizontalAdvance(QLatin1Char(digit)), zero)) {
            return false;
        }
    }
    return true;
}

QFont tabularDigits(const QFont& font)
{
    if (hasTabularDigits(font)) {
        return font;
    }
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // A font sized in pixels reports a point size of -1, so its pixel size is carried over
    // instead.
    if (font.pointSizeF() > 0) {
        fixed.setPointSizeF(font.pointSizeF());
    } else {
        fixed.setPixelSize(font.pixelSize());
    }
    fixed.setWeight(font.weight());
    return fixed;
}

} // namespace korvane
