#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QWidget>

namespace korvane::test {

/// Keeps a picture of a view (or a written document) in the folder named by KORVANE_SCREENSHOT_DIR, for
/// looking at by hand; does nothing when the variable is not set, as in every ctest run.
inline void keepScreenshot(QWidget& view, const QString& name)
{
    const QString folder = qEnvironmentVariable("KORVANE_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        view.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }
}

inline void keepDocument(const QByteArray& bytes, const QString& fileName)
{
    const QString folder = qEnvironmentVariable("KORVANE_SCREENSHOT_DIR");
    if (folder.isEmpty()) {
        return;
    }
    QFile file(QDir(folder).filePath(fileName));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(bytes);
    }
}

} // namespace korvane::test
