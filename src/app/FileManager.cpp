/*
 * Asks the file manager over D-Bus to select a path and handles the reply after reveal() has
 * returned, trying the parent folder and then the callback if the call failed.
 */
#include "app/FileManager.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QUrl>

namespace korvane::FileManager {

void reveal(const std::filesystem::path& path, RevealFailed failed)
{
    const QUrl url = QUrl::fromLocalFile(QString::fromStdString(path.string()));
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // The argument types must match ShowItems' signature: a list of URIs, then a startup id
    // string.
    call << QStringList{url.toString()} << QString();
    // The call does not block the window; only a failed one falls back to the folder.
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, 2000));
    // Built now and captured by value, since `path` is a reference that may be gone when the reply
    // arrives.
    const QUrl folder = QUrl::fromLocalFile(QString::fromStdString(path.parent_path().string()));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [folder, failed = std::move(failed)](QDBusPendingCallWatcher* done) {
                         // The watcher has no parent, so it frees itself, deferred because it is
                         // still emitting.
                         done->deleteLater();
                         // The order matters: the folder opens only after an error, a 2000 ms
                         // timeout included, and even when `failed` is empty.
                         if (!done->isError() || QDesktopServices::openUrl(folder) || !failed) {
                             return;
                         }
                         failed(QCoreApplication::translate("FileManager", "No file manager answered (%1), and no "
                                                                           "program is set to open folders.")
                                    .arg(done->error().message()));
                     });
}

} // namespace korvane::FileManager
