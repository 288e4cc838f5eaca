#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace korvane {

/// The line above a borrowed storefront's deals: a globe, what is shown instead of what, and Back,
/// on a rounded box in the secondary background.
class BorrowedBanner : public QWidget
{
    Q_OBJECT

public:
    explicit BorrowedBanner(QWidget* parent = nullptr);

    void setText(const QString& text);

    QLabel& label() const { return *m_text; }

    QPushButton& backButton() const { return *m_back; }

signals:
    void backClicked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_text;
    QPushButton* m_back;
};

} // namespace korvane
