/*
 * Carries out screenshot saves as coroutines: one downloads a single image and then asks where it
 * goes, the other asks for a folder and then works through a list. Both put their questions
 * through the functions in ScreenshotPanels, which dialogs() fills with real file dialogs, so the
 * save logic itself holds no widget. Failures and cancellations come back as ScreenshotSaveResult
 * values for the caller to show.
 */
#include "views/screenshots/ScreenshotSaving.h"

#include "app/ImageLoader.h"
#include "components/FileListProxy.h"
#include "components/FolderDialog.h"
#include "components/SaveFileDialog.h"
#include "components/SheetPresenter.h"
#include "views/screenshots/ScreenshotFiles.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QPointer>
#include <QStandardPaths>

namespace korvane {

namespace {

// Free functions have no tr() of their own, so texts are looked up under a fixed context;
// translations must be filed under that same name.
QString tr(const char* text)
{
    return QCoreApplication::translate("ScreenshotSaving", text);
}

QString startFolder()
{
    // The location is an empty string when the system can't determine it, hence the fall back to
    // the home folder.
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return pictures.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::HomeLocation) : pictures;
}

} // namespace

ScreenshotPanels ScreenshotPanels::dialogs(QWidget* parent)
{
    // The functions may be called after the parent is gone: the QPointer then reads as null and
    // the dialog opens without a parent.
    QPointer<QWidget> owner(parent);
    ScreenshotPanels panels;
    panels.chooseFile = [owner](const QString& suggestedName) -> std::optional<QString> {
        // On the heap: the window it belongs to may go while it waits. No file types are imposed:
        // the user may name the file as they like.
        auto* dialog = new QFileDialog(owner, tr("Save Screenshot"), startFolder());
        dialog->setObjectName(QStringLiteral("saveScreenshotDialog"));
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        FileListProxy::attachTo(*dialog);
        SaveFileDialog::propose(*dialog, suggestedName);
        return SheetPresenter::chooseIn(dialog);
    };
    panels.chooseFolder = [owner](int count) -> std::optional<QString> {
        return FolderDialog::choose(
            owner, {tr("Save Screenshots"), tr("Choose a folder for %1 screenshots.").arg(count), tr("Save Here")},
            startFolder());
    };
    return panels;
}

namespace ScreenshotSaving {

QCoro::Task<ScreenshotSaveResult> saveOne(ImageLoader& loader, std::string url, QString suggestedName,
                                          ScreenshotPanels panels)
{
    // The download comes first, so nobody is asked to place an image that can't be had. Arguments
    // taken by value live in the coroutine; the loader is only referenced and must still exist
    // when this resumes.
    const auto bytes = co_await loader.fetchData(url);
    if (!bytes) {
        co_return ScreenshotSaveResult::failed(tr("Couldn't download that screenshot."));
    }
    const auto path = panels.chooseFile(suggestedName);
    if (!path) {
        co_return ScreenshotSaveResult::cancelled();
    }
    if (const auto error = ScreenshotFiles::writeChosen(*path, *bytes)) {
        co_return ScreenshotSaveResult::failed(*error);
    }
    co_return ScreenshotSaveResult::saved(1);
}

QCoro::Task<ScreenshotSaveResult> saveAll(ImageLoader& loader, std::vector<std::string> urls, QString appName,
                                          ScreenshotPanels panels)
{
    const int count = static_cast<int>(urls.size());
    const auto folder = panels.chooseFolder(count);
    if (!folder) {
        co_return ScreenshotSaveResult::cancelled();
    }
    // Without this, an empty list would pass the saved == count test below and report success with
    // 0 files.
    if (count == 0) {
        co_return ScreenshotSaveResult::failed(tr("Couldn't save the screenshots."));
    }
    const std::filesystem::path destination = folder->toStdString();
    int saved = 0;
    // Why the first that was not saved was not: the system's words, or the download's failure.
    std::optional<QString> firstError;
    std::optional<QString> firstReason;
    for (int i = 0; i < count; ++i) {
        const std::string& url = urls[static_cast<std::size_t>(i)];
        const auto bytes = co_await loader.fetchData(url);
        if (!bytes) {
            firstReason = firstReason.value_or(tr("the download failed"));
            continue;
        }
        // Numbers follow the place in the list, so a skipped download leaves a gap: if the second
        // of three fails, the files carry 1 and 3.
        const QString name = ScreenshotFiles::suggestedFileName(appName, i, count, url);
        const auto written = ScreenshotFiles::writeNew(destination, name, *bytes);
        if (written.path) {
            ++saved;
        } else if (!firstError) {
            firstError = written.error;
            firstReason = firstReason.value_or(written.error);
        }
    }
    if (saved == count) {
        co_return ScreenshotSaveResult::saved(saved);
    }
    // A partial save is reported as failed. The reason loses its own full stops because the
    // sentence adds one: "Saved 3 of 5 screenshots; 2 could not be saved: the download failed."
    if (saved > 0) {
        QString reason = firstReason.value_or(QString());
        while (reason.endsWith(u'.')) {
            reason.chop(1);
        }
        co_return ScreenshotSaveResult::failed(tr("Saved %1 of %2 screenshots; %3 could not be saved: %4.")
                                                   .arg(saved)
                                                   .arg(count)
                                                   .arg(count - saved)
                                                   .arg(reason));
    }
    co_return ScreenshotSaveResult::failed(firstError.value_or(tr("Couldn't save the screenshots.")));
}

} // namespace ScreenshotSaving

} // namespace korvane
