#pragma once

#include "models/FileDocument.h"

#include <QByteArrayView>
#include <QObject>
#include <QString>
#include <functional>
#include <string>

class QFileDialog;
class QWidget;

namespace korvane {

/// The save dialog that every export goes through: it proposes a file name and the content type,
/// and writes the document's bytes, unchanged, into the file chosen through `WholeFile`, so that the
/// file is replaced only by a whole one and a failed write leaves the old file as it was. A write
/// that fails is told in one alert with the system's reason. Main thread.
namespace FileExporter {

/// Opens the dialog (SaveFileDialog::make), window-modal over `parent`, and returns at once.
/// `proposedName` is a bare file name with the type's extension. `saved` is called with the path
/// once the file is written.
QFileDialog* save(QWidget& parent, std::string bytes, ContentType type, const QString& proposedName,
                  std::function<void(const QString& path)> saved = {});

/// Writes the bytes into the file; the system's reason when that fails, else an empty text.
QString write(const QString& path, QByteArrayView bytes);

/// Writes the bytes into the file, or tells the user why it failed (reportFailure). True when written.
bool writeOrReport(QWidget* parent, const QString& path, QByteArrayView bytes);

/// The alert "Export Failed" over `parent`'s window: the file's name and the reason, as the system
/// or the export put it.
void reportFailure(QWidget* parent, const QString& path, const QString& reason);

} // namespace FileExporter

} // namespace korvane
