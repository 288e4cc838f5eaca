#pragma once

#include "support/SheetLook.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace korvane::test {

/// Saves in the next save dialog shown as a user would: goes to `folder`, types `typed` over the
/// proposed name unless it is empty, and presses Return in the name field. Keep the watch for as
/// long as the dialog may show.
[[nodiscard]] std::unique_ptr<ModalDialogWatch> saveInNextDialog(const QString& folder, const QString& typed = {});

/// The names of the files in `folder`, sorted.
QStringList fileNamesIn(const QString& folder);

} // namespace korvane::test
