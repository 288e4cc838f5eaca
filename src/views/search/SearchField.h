#pragma once

#include <QFrame>

class QLineEdit;
class QLabel;
class QToolButton;

namespace korvane {

/// The search page's field: a magnifying glass, a borderless line edit and a clear button in a
/// rounded box whose border shows the keyboard focus in the accent colour. Large on the start
/// screen, compact above results.
class SearchField : public QFrame
{
    Q_OBJECT

public:
    static constexpr int kLargeMaxWidth = 520;
    static constexpr int kCompactMaxWidth = 460;

    explicit SearchField(QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return m_edit; }

    QToolButton* clearButton() const { return m_clear; }

    void setLarge(bool large);

    bool isLarge() const { return m_large; }

    /// As wide as the arrangement allows; the layout narrows it where it has less room.
    QSize sizeHint() const override;

signals:
    /// The clear button emptied the text.
    void cleared();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showPlaceholderLevel();

    QLabel* m_glass;
    QLineEdit* m_edit;
    QToolButton* m_clear;
    bool m_large = true;
};

} // namespace korvane
