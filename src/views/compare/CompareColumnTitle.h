#pragma once

#include <QAbstractButton>

namespace korvane {

/// The name atop a compared app's column, drawn as the name alone (centred, wrapped): a stop of Tab
/// that opens the app's page on a click, Space or Return, with the keyboard's ring.
class CompareColumnTitle : public QAbstractButton
{
    Q_OBJECT

public:
    CompareColumnTitle(const QString& name, const QFont& font, QWidget* parent = nullptr);

    bool hasHeightForWidth() const override { return true; }

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace korvane
