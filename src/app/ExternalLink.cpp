/*
 * Checks a link's parsed scheme before the desktop sees it, so http or file links return false.
 */
#include "app/ExternalLink.h"

#include "models/Url.h"

#include <QDesktopServices>
#include <QUrl>

namespace korvane {

bool isOpenableLink(std::string_view url)
{
    const auto parsed = Url::parse(url);
    return parsed && parsed->scheme == "https";
}

bool openExternalLink(std::string_view url)
{
    if (!isOpenableLink(url)) {
        return false;
    }
    // The size is passed because a string_view need not be null-terminated.
    return QDesktopServices::openUrl(
        QUrl(QString::fromUtf8(url.data(), static_cast<qsizetype>(url.size())), QUrl::StrictMode));
}

} // namespace korvane
