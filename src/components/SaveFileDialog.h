#pragma once

#include "models/FileDocument.h"

#include <QString>

class QFileDialog;
class QWidget;

namespace korvane {

/// Where every save dialog gets the file name it proposes, so that the file written is the one its
/// name field shows. Qt's own dialog reads text in double quotes there as a list of files and keeps
/// only the quoted part, reads a name that starts with ":" as a resource path, and leaves Save
/// without effect for a name longer than a file name may be. Main thread.
namespace SaveFileDialog {

/// A save dialog over `parent`, not shown yet, for a file of `type`: it lists such files, adds the
/// type's extension to a name typed without one, starts in FileDialogFolder::start() and proposes
/// `name` as propose() does.
QFileDialog* make(QWidget* parent, const QString& title, ContentType type, const QString& name);

/// The dialog's filter for the type, such as "CSV (*.csv)".
QString nameFilter(ContentType type);

/// Puts proposable(name) into the dialog's name field, and turns double quotes typed there into
/// typographic ones, which the dialog takes as part of the name.
void propose(QFileDialog& dialog, const QString& name);

/// `name` as a save dialog writes it: without "/", control characters, line separators and bidi marks,
/// and without a leading ":" or "-" (one that leads once those are gone included), double
/// quotes turned typographic, and shortened before its extension to what a file name may hold
/// (`FileNames::fitted`). Empty when nothing or only dots are left.
QString proposable(const QString& name);

} // namespace SaveFileDialog

} // namespace korvane
