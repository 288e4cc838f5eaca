#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace korvane {

class ImageLoader;

/// The outcome of one save: files written, a failure to show, or a panel the user dismissed.
struct ScreenshotSaveResult
{
    enum class Kind
    {
        saved,
        failed,
        cancelled,
    };

    Kind kind = Kind::cancelled;
    /// Files written, for `saved`.
    int count = 0;
    /// The text shown, for `failed`.
    QString message;

    static ScreenshotSaveResult saved(int count) { return {Kind::saved, count, {}}; }

    static ScreenshotSaveResult failed(QString message) { return {Kind::failed, 0, std::move(message)}; }

    static ScreenshotSaveResult cancelled() { return {}; }

    bool operator==(const ScreenshotSaveResult&) const = default;
};

/// The questions a save asks the user: where to save one screenshot (the dialog starts at the
/// suggested name), and which folder takes all of them. Nothing when the user cancels.
struct ScreenshotPanels
{
    std::function<std::optional<QString>(const QString& suggestedName)> chooseFile;
    std::function<std::optional<QString>(int count)> chooseFolder;

    /// The desktop's file dialogs over the window.
    static ScreenshotPanels dialogs(QWidget* parent);
};

/// The two ways the screenshot window saves: the bytes as the image server sends them, never
/// converted. They run on after their window closes.
namespace ScreenshotSaving {

/// Downloads one screenshot, then asks where to save it (starting from its suggested name).
QCoro::Task<ScreenshotSaveResult> saveOne(ImageLoader& loader, std::string url, QString suggestedName,
                                          ScreenshotPanels panels);

/// Asks for a folder, then downloads and writes the screenshots one after another under new names;
/// a screenshot that does not download is skipped.
QCoro::Task<ScreenshotSaveResult> saveAll(ImageLoader& loader, std::vector<std::string> urls, QString appName,
                                          ScreenshotPanels panels);

} // namespace ScreenshotSaving

} // namespace korvane
