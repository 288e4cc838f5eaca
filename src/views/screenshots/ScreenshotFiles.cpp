#include "views/screenshots/ScreenshotFiles.h"

#include "components/FileExporter.h"
#include "models/FileNames.h"
#include "platform/WholeFile.h"

#include <QCoreApplication>
#include <QUrl>

namespace korvane::ScreenshotFiles {

namespace {

constexpr int kLongestExtension = 5;
constexpr int kLastNumberedName = 99;
/// A name that another program takes between our check and our write is looked for again this often.
constexpr int kCreateAttempts = 3;

QString tr(const char* text)
{
    return QCoreApplication::translate("ScreenshotFiles", text);
}

bool isShortAlphanumeric(const QString& text)
{
    if (text.isEmpty() || text.size() > kLongestExtension) {
        return false;
    }
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() < 128 && (c.isLetter() || c.isDigit()); });
}

// The extension of the address's last path segment, as a file name's would be read.
QString pathExtension(const std::string& url)
{
    const QString path = QUrl(QString::fromStdString(url)).path(QUrl::FullyDecoded);
    const QString segment = path.section(u'/', -1);
    const qsizetype dot = segment.lastIndexOf(u'.');
    return dot > 0 ? segment.mid(dot + 1) : QString();
}

bool isTaken(const std::filesystem::path& path)
{
    std::error_code error;
    // A link counts as taken even when it leads nowhere: writing through it would leave the folder.
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

// A single component naming a file in the folder, never the folder itself or its parent.
bool isPlainName(const QString& name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(QChar(0));
}

} // namespace

QString cleanName(const QString& name)
{
    QString cleaned;
    cleaned.reserve(name.size());
    for (QChar c : name) {
        if (c == u'/' || c == u':') {
            cleaned += u'-';
        } else if (c.category() != QChar::Other_Control) {
            cleaned += c;
        }
    }
    return cleaned.trimmed();
}

QString suggestedFileName(const QString& appName, int index, int count, const std::string& url)
{
    QString extension = pathExtension(url);
    if (!isShortAlphanumeric(extension)) {
        extension = QStringLiteral("png");
    }
    const int width = count >= 10 ? 2 : 1;
    const QString number = QStringLiteral("%1").arg(index + 1, width, 10, QLatin1Char('0'));
    const std::string ending = " " + number.toStdString() + "." + extension.toStdString();
    const std::string name = FileNames::cleaned(cleanName(appName).toStdString());
    // Saving them all writes under this name without a dialog: it must be one the folder can hold, its
    // number kept.
    return QString::fromStdString(name.empty() ? "Screenshot" + ending
                                               : FileNames::fittedBefore(name, " \u2014 Screenshot" + ending));
}

std::optional<std::filesystem::path> uniqueDestination(const std::filesystem::path& folder, const QString& fileName)
{
    const std::filesystem::path candidate = folder / fileName.toStdString();
    if (!isTaken(candidate)) {
        return candidate;
    }
    const QString base = QString::fromStdString(candidate.stem().string());
    const QString extension = QString::fromStdString(candidate.extension().string());
    for (int number = 2; number <= kLastNumberedName; ++number) {
        const std::string numbered =
            FileNames::fittedBefore(base.toStdString(), " " + std::to_string(number) + extension.toStdString());
        const std::filesystem::path path = folder / numbered;
        if (!isTaken(path)) {
            return path;
        }
    }
    return std::nullopt;
}

Written writeNew(const std::filesystem::path& folder, const QString& fileName, const QByteArray& bytes)
{
    if (!isPlainName(fileName)) {
        return {std::nullopt, tr("“%1” is not a file name.").arg(fileName)};
    }
    try {
        for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
            const auto destination = uniqueDestination(folder, fileName);
            if (!destination) {
                break;
            }
            // A new file beside nothing: whatever takes the name meanwhile (a link too) keeps it.
            WholeFile file(*destination, WholeFile::Replacing::theName);
            file.append(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
            if (file.commitAsNew()) {
                return {destination, {}};
            }
        }
    } catch (const FileWriteError& error) {
        return {std::nullopt, QString::fromLocal8Bit(error.what())};
    }
    return {std::nullopt, tr("Every name for “%1” is already taken in that folder.").arg(fileName)};
}

std::optional<QString> writeChosen(const QString& path, const QByteArray& bytes)
{
    const QString error = FileExporter::write(path, bytes);
    return error.isEmpty() ? std::nullopt : std::optional(error);
}

} // namespace korvane::ScreenshotFiles
