/*
 * Gives a release as one text to display and accessibility alike: version and date parted by a
 * tab, then any notes on a new line; other roles get an empty value.
 */
#include "components/VersionTimelineModel.h"

#include "app/ShownText.h"
#include "components/Formatters.h"

namespace korvane {

QVariant VersionTimelineModel::recordData(const VersionEntry& entry, int, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) {
        return {};
    }
    QString text = ShownText::from(entry.version) + u'\t' + Formatters::mediumDate(entry.releaseDate);
    if (entry.releaseNotes && !entry.releaseNotes->empty()) {
        text += u'\n' + ShownText::from(*entry.releaseNotes);
    }
    return text;
}

} // namespace korvane
