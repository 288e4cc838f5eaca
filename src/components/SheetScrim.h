#pragma once

#include <QPointer>
#include <QWidget>

class QDialog;

namespace korvane {

/// The wash over a window while one of its sheets is open: it dims the window's content, takes the
/// clicks meant for it and draws the sheet's shadow; it draws the sheet's edge too. The sheet keeps
/// the keyboard: it is made the active window when shown and whenever the window beneath is
/// activated, unless a dialog opened over it or its window waits for an answer, which keeps the
/// keyboard then whatever is activated. The wash goes when the sheet closes. Main thread.
class SheetScrim : public QWidget
{
    Q_OBJECT

public:
    /// Over the window of the sheet's parent, which the sheet must have.
    explicit SheetScrim(QDialog& sheet);

    /// How far the shadow reaches beyond the sheet's edge, in pixels.
    static constexpr int kShadowReach = 14;

    // For the palette's light or dark scheme: the wash over the window, the shadow's darkest strength,
    // and the sheet's edge, from the text colour and opaque, which stands out at least 3:1 from the
    // dimmed window.
    static QColor scrimColour(const QPalette& palette);
    static QColor shadowColour(const QPalette& palette);
    static QColor edgeColour(const QPalette& palette);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    /// Makes the sheet, or the dialog that waits over it, the active window, which keeps the keyboard.
    void keepKeyboard();
    void handKeyboardOver();
    /// The modal dialog on top when it belongs to this window or its sheet, else null.
    QWidget* dialogOnTop() const;
    void remove();
    /// The sheet's frame in this widget's coordinates, when the platform tells where windows are.
    QRect sheetRect() const;
    void paintShadow(QPainter& painter, const QRect& sheet) const;

    // A widget, not a dialog: the filter still sees the sheet's last events from ~QWidget, when it is
    // no dialog any more.
    QPointer<QWidget> m_sheet;
};

} // namespace korvane
