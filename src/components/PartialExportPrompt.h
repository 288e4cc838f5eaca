#pragma once

#include <QString>
#include <functional>

class QMessageBox;
class QObject;
class QWidget;

namespace korvane::PartialExportPrompt {

/// What the prompt says: its title ("Export a Partial Report?"), what could not be loaded with the
/// failures' words, what the file will hold, and the accepting button's label ("Export Report").
struct Texts
{
    QString title;
    QString text;
    QString informative;
    QString accept;
};

/// Asks, as a sheet of `parent`'s window, whether to write what was loaded although parts of it could
/// not be: the title is the prompt's own text too, and the informative text tells the failures and
/// then what the file will hold, its hyphenated words kept whole. `accepted` runs (while `context` lives) only when the
/// user presses the accepting button, named "exportPartial"; Cancel is the default and writes nothing. The prompt,
/// named "partialExportPrompt", deletes itself once closed.
QMessageBox* open(QWidget& parent, const Texts& texts, const QObject* context, std::function<void()> accepted);

} // namespace korvane::PartialExportPrompt
