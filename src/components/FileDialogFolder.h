#pragma once

#include <QString>

class QFileDialog;

namespace korvane {

/// Where the file dialogs of exports, imports and printing to a file start: the folder in which the
/// user last chose a file this session, else the desktop's Documents folder (the home folder when
/// there is none). Kept for the session only. Main thread.
namespace FileDialogFolder {

QString start();

/// Remembers the folder of a file the user chose, for the next dialog.
void remember(const QString& chosenFile);

/// Opens `dialog` in start(), lists its files' sizes and dates as Korvane writes them
/// (`FileListProxy`), and remembers the folder of the file chosen in it.
void prepare(QFileDialog& dialog);

} // namespace FileDialogFolder

} // namespace korvane
