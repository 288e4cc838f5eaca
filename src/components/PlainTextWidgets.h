#pragma once

#include <QObject>

namespace korvane {

/// Every text a widget shows is plain text unless our own code marks it as rich.
///
/// Qt reads a label's text, a message box's and a tool tip's as markup whenever it merely looks like
/// markup (Qt::AutoText), so that a name from the store, a file's name or a server's words could bold,
/// link or load a picture. Here each label, those inside message boxes and the tool tip's own label
/// included, that is left to guess is made plain text before it first shows; a label our code sets to
/// Qt::RichText stays rich. A window title loses line breaks and the characters that act instead of
/// showing (`ShownText`). Main thread.
class PlainTextWidgets : public QObject
{
    Q_OBJECT

public:
    /// Watches the application's widgets, once.
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

} // namespace korvane
