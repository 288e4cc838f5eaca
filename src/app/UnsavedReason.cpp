/*
 * Sorts a reason by the cause StoreError finds in it: the named causes become fixed translated
 * sentences, any other reason keeps its own words, trimmed and capitalised.
 */
#include "app/UnsavedReason.h"

#include "platform/StoreError.h"

namespace korvane {

QString UnsavedReason::text(const QString& reason)
{
    switch (StoreError::causeOf(reason.toStdString())) {
    case StoreError::Cause::lock:
        return tr("Another program is using the library");
    case StoreError::Cause::full:
        return tr("The disk is full");
    case StoreError::Cause::readOnly:
        return tr("The library may not be written to");
    case StoreError::Cause::diskError:
        return tr("The disk failed to read or write the library");
    case StoreError::Cause::other:
        break;
    }
    QString worded = reason.trimmed();
    // "timed out..." ends as "Timed out"; a reason made only of full stops ends empty, hence the
    // check before its first character is touched.
    while (worded.endsWith(QLatin1Char('.'))) {
        worded.chop(1);
    }
    if (!worded.isEmpty()) {
        worded[0] = worded[0].toUpper();
    }
    return worded;
}

} // namespace korvane
