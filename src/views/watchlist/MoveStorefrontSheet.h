#pragma once

#include "app/PageContext.h"
#include "models/WatchedApp.h"
#include "services/WatchlistMove.h"

#include <QCoroTask>
#include <QDialog>
#include <QString>
#include <string>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

namespace korvane {

/// Moves one watched app to another storefront: refused when the app is already watched there, when
/// the store does not sell it there, or when the lookup there fails (saying why); otherwise the entry is rewritten in
/// place with the app's price in the new storefront, keeping its alert rules. The price history stays with the old
/// storefront.
class MoveStorefrontSheet : public QDialog
{
    Q_OBJECT

public:
    MoveStorefrontSheet(WatchedApp app, const PageContext& context, QWidget* parent = nullptr);

    /// The entry, as written once the move is done.
    const WatchedApp& app() const { return m_app; }

    /// The storefront chosen in the picker; the entry's own while nothing is chosen.
    std::string target() const;
    void setTarget(const std::string& code);

    /// Runs the move for the chosen storefront; the sheet closes once the moved entry is saved, and
    /// stays open saying why when it is refused or cannot be saved.
    QCoro::Task<> move();

    bool isMoving() const { return m_isMoving; }

    /// The sheet deletes itself once it is closed and no move runs: closing it while a move runs
    /// does not stop the move.
    void setDeleteWhenClosed();

    /// The last refusal or failed save, empty when there is none.
    QString errorMessage() const;

    QString explanation() const;

    QPushButton& moveButton() { return *m_move; }

    /// The row's storefront, or the table's first row for a code it does not hold.
    static const Storefront& storefrontOf(const std::string& code);

    /// How a move ended, and the entry as written when it moved.
    struct MoveResult
    {
        enum class Ending
        {
            moved,
            /// Watched there already, not sold there, or the lookup failed: `why` says so as the sheet does.
            refused,
            /// `why` is the store's reason.
            notSaved,
            /// The entry is no longer on the watchlist: `why` says so.
            gone,
        };

        Ending ending = Ending::notSaved;
        QString why;
        WatchedApp moved;
    };

    /// The move itself, apart from the sheet: it goes on when the sheet goes with its window, so it
    /// holds its own copy of the context rather than the page's, which goes with the window.
    static QCoro::Task<MoveResult> moveEntry(PageContext context, WatchedApp app, std::string target,
                                             QString description);

signals:
    /// The entry as written after a move.
    void moved(const WatchedApp& app);

private:
    /// The move to `target` as the user would name it among changes not saved.
    QString moveDescription(const std::string& target) const;
    /// The move could not be saved: said in the sheet, or by the window once the sheet is closed.
    void tellUnsaved(const QString& reason, const std::string& target);
    void setMoving(bool moving);
    void endMove();
    void setError(const QString& message);
    void refresh();

    WatchedApp m_app;
    PageContext m_context;
    bool m_isMoving = false;
    bool m_deleteWhenClosed = false;
    QComboBox* m_picker;
    QLabel* m_explanation;
    QWidget* m_error;
    QLabel* m_errorText;
    QProgressBar* m_progress;
    QPushButton* m_move;
};

} // namespace korvane
