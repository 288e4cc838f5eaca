#pragma once

#include <QPointer>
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

    /// Where the keyboard goes when the note hides while it is in the note (Try Again pressed, and
    /// the store answered): to `content`, what the note tells about, or its first control; when none
    /// is in use, to `fallback`, the page's first control; else it waits for the content. Name no
    /// control that removes or deletes: Qt's own choice, the next control, may be one, which the next
    /// Space would press. Without heirs the keyboard waits on the window for the note's return, and
    /// Tab goes on from where it stood.
    void setKeyboardHeir(QWidget& content, QWidget* fallback = nullptr);

signals:
    void retryRequested();

protected:
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void paintSymbol();

    QLabel* m_symbol;
    QLabel* m_text;
    QPushButton* m_retry;
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_fallback;
};

} // namespace korvane
