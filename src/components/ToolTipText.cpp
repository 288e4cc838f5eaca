/*
 * Prepares plain text for a tool tip through ShownText::cleaned.
 */
#include "components/ToolTipText.h"

#include "app/ShownText.h"

namespace korvane {

QString toolTipText(const QString& plainText)
{
    return ShownText::cleaned(plainText);
}

} // namespace korvane
