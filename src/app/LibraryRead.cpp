/*
 * Words a failed read's reason for display, as a sentence's end or as the whole sentence.
 */
#include "app/LibraryRead.h"

#include <QCoreApplication>

namespace korvane {

QString libraryReadReason(const std::string& reason)
{
    QString words = QString::fromStdString(reason).trimmed();
    // An empty reason comes out as a lone full stop.
    if (!words.endsWith(QLatin1Char('.'))) {
        words += QLatin1Char('.');
    }
    return words;
}

QString libraryReadFailureText(const std::string& reason)
{
    return QCoreApplication::translate("LibraryRead", "Korvane's library couldn't be read: %1")
        .arg(libraryReadReason(reason));
}

} // namespace korvane
