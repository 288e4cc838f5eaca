#pragma once

#include <QColor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTest>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QWidget;

namespace korvane::test {

// How a sheet looks over its window, read from what the window and the sheet draw.

/// Empty when a scrim covers the whole window and takes the clicks meant for its content; else
/// what is wrong.
QString scrimCoverFault(const QWidget& window);

/// Whether a scrim is still shown over the window.
bool hasShownScrim(const QWidget& window);

/// Empty when `dialog` is shown as a sheet of `window`, as the sheet presenter opens one:
/// window-modal, over the window, which a scrim covers; else what is wrong.
QString sheetFault(const QDialog& dialog, const QWidget& window);

/// Hands the next modal dialog shown to an action, once, from inside the event loop that waits for
/// it. Watching ends with the watch: an action that refers to the test's locals never runs after
/// them, when no dialog showed while they lived.
class ModalDialogWatch : public QObject
{
public:
    explicit ModalDialogWatch(std::function<void(QDialog&)> act);

    /// Whether a modal dialog showed while watching.
    bool sawDialog() const { return m_seen; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(QDialog&)> m_act;
    bool m_seen = false;
};

/// Runs `act` on the modal dialog shown next, as the type the test expects: another type is a
/// failure of the test. Keep the watch for as long as the dialog may show.
template <class Dialog>
[[nodiscard]] std::unique_ptr<ModalDialogWatch> whenAModalDialogShows(std::function<void(Dialog&)> act)
{
    return std::make_unique<ModalDialogWatch>([act = std::move(act)](QDialog& shown) {
        if (auto* dialog = dynamic_cast<Dialog*>(&shown)) {
            act(*dialog);
            return;
        }
        QTest::qFail(qPrintable(QStringLiteral("a %1 showed, not the dialog the test waits for")
                                    .arg(QString::fromLatin1(shown.metaObject()->className()))),
                     __FILE__, __LINE__);
        shown.reject();
    });
}

/// The lowest contrast ratio between the sheet's edge, as the sheet draws it, and the window's
/// background as the scrim over it draws it around the sheet, just outside the edge and a little
/// further out, on the sides where the window shows; nothing when the sheet hides the whole window.
std::optional<double> edgeContrast(const QDialog& sheet);

/// The lightest colour that the sheet's horizontal divider lines draw, if it has any.
std::optional<QColor> lightestDivider(const QDialog& sheet);

/// Empty when `right` sits to the right of `left` on the same line, as far from it as a
/// QDialogButtonBox of the desktop's style puts its buttons apart; else what is wrong.
QString buttonGapFault(const QWidget& left, const QWidget& right);

/// The texts of the visible push buttons inside `within` from left to right.
QStringList buttonsLeftToRight(const QWidget& within);

/// The texts of buttons with these roles in the order a QDialogButtonBox of the desktop lays them out.
QStringList desktopButtonOrder(const std::vector<std::pair<QString, QDialogButtonBox::ButtonRole>>& buttons);

} // namespace korvane::test
