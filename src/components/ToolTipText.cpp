#include "components/ToolTipText.h"

#include <QTextDocument>

namespace korvane {

QString toolTipText(const QString& plainText)
{
    return Qt::mightBeRichText(plainText) ? Qt::convertFromPlainText(plainText, Qt::WhiteSpaceNormal) : plainText;
}

} // namespace korvane
