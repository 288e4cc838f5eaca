#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QFileDialog;

namespace korvane {

/// One sheet of a window: a window-modal dialog over it, opened without a nested event loop so
/// that nothing waits for the user, with a visible edge and shadow over the dimmed window. Main thread.
class SheetPresenter : public QObject
{
    Q_OBJECT

public:
    /// Builds the content afresh each time the sheet is presented; `dismiss` closes the sheet.
    using ContentFactory = std::function<QWidget*(std::function<void()> dismiss)>;

    SheetPresenter(ContentFactory makeContent, QWidget& host);
    /// Closes the sheet without reporting it dismissed: the window it belongs to is going.
    ~SheetPresenter() override;

    bool isPresented() const { return m_dialog != nullptr; }

    /// The dialog while the sheet is shown, else null.
    QDialog* dialog() const { return m_dialog; }

    void present();
    /// Closes the sheet; dismissed() follows, as when the user closes it.
    void dismiss();

    /// Opens a dialog as a sheet of its parent's window, as `present` opens its own: window-modal
    /// without a nested event loop, edged, over a scrim that dims the window until the sheet closes,
    /// and as tall as its wrapped texts need (SheetFit).
    static void open(QDialog& sheet);
    /// Runs a dialog as such a sheet and waits for it to close: for the print and file dialogs that
    /// their callers wait for. Returns the dialog's result.
    static int exec(QDialog& sheet);
    /// Runs a file dialog made on the heap as such a sheet, then deletes it: the first path chosen, or
    /// nothing when the user cancels or the window it belongs to went while it waited.
    static std::optional<QString> chooseIn(QFileDialog* dialog);

signals:
    /// The sheet closed: by its content, by the user closing the dialog, or by dismiss().
    void dismissed();

private:
    ContentFactory m_makeContent;
    QWidget& m_host;
    QPointer<QDialog> m_dialog;
};

} // namespace korvane
