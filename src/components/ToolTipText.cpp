#include "components/ToolTipText.h"

#include "app/ShownText.h"

#include <QTextDocument>

namespace korvane {

QString toolTipText(const QString& plainText)
{
    const QString shown = ShownText::cleaned(plainText);
    return Qt::mightBeRichText(shown) ? Qt::convertFromPlainText(shown, Qt::WhiteSpaceNormal) : shown;
}

} // namespace korvane
