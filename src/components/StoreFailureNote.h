#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace korvane {

/// A line that says a request to the App Store failed and why, where a section, list or status line
/// would otherwise show the store's answer: so that "the store could not be asked" never reads as
/// "none" or as an answer still current. Hidden until a failure is shown; Try Again only where the
/// owner can ask again.
class StoreFailureNote : public QWidget
{
    Q_OBJECT

public:
    explicit StoreFailureNote(QWidget* parent = nullptr);

    /// Shows the text (what could not be done, then the failure's own words), plain text.
    void showFailure(const QString& text);
    /// Hides the note, as once the store answered.
    void clearFailure();

    /// The text shown, or empty while hidden.
    QString text() const;

    /// Offers Try Again, which emits retryRequested().
    void setRetryable(bool retryable);

    QPushButton& retryButton() const { return *m_retry; }

signals:
    void retryRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    void paintSymbol();

    QLabel* m_symbol;
    QLabel* m_text;
    QPushButton* m_retry;
};

} // namespace korvane
