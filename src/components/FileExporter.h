#pragma once

#include "models/FileDocument.h"

#include <QObject>
#include <QString>
#include <functional>
#include <string>

class QFileDialog;
class QWidget;

namespace korvane {

/// The save dialog that every export goes through: it proposes a file name and the content type,
/// and writes the document's bytes, unchanged, into the file chosen, replacing it whole (a failed
/// write leaves the old file as it was). A write that fails is reported in an alert. Main thread.
namespace FileExporter {

/// Opens the dialog (SaveFileDialog::make), window-modal over `parent`, and returns at once.
/// `proposedName` is a bare file name with the type's extension. `saved` is called with the path
/// once the file is written.
QFileDialog* save(QWidget& parent, std::string bytes, ContentType type, const QString& proposedName,
                  std::function<void(const QString& path)> saved = {});

/// Writes the bytes into the file; the error's text when that fails, else an empty text.
QString write(const QString& path, const std::string& bytes);

} // namespace FileExporter

} // namespace korvane
