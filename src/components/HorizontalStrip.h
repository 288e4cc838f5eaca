#pragma once

#include <QListView>

namespace korvane {

/// A list laid out as one row that scrolls sideways without scroll bars, as the app page's strips
/// of screenshots and story cards are; a vertical wheel goes on to the page around it. A click, or
/// Return, Enter or Space on the current item, activates that item's row.
class HorizontalStrip : public QListView
{
    Q_OBJECT

public:
    explicit HorizontalStrip(QWidget* parent = nullptr);

signals:
    void rowActivated(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace korvane
