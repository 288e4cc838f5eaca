#pragma once

#include <QObject>

class QDialog;

namespace korvane {

/// Keeps a shown sheet exactly as tall as its content needs at its width, so that a wrapped message
/// (a refusal under a field, an explanation, the app a prompt names) that shows, changes or goes takes
/// or gives back the room of its lines, at every scale. A window's layout would give such a text the
/// height of one line. Only a sheet whose layout sets its height from its width is fitted; others keep
/// their size. Main thread.
class SheetFit : public QObject
{
    Q_OBJECT

public:
    /// Fits `sheet` from now on, for as long as it lives.
    static void follow(QDialog& sheet);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit SheetFit(QDialog& sheet);
};

} // namespace korvane
