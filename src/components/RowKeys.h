#pragma once

#include <QObject>
#include <functional>

class QListView;
class QModelIndex;

namespace korvane {

/// The keyboard's way into a list of records: Return or Enter opens the current row as a click on
/// it would, and the Menu key or Shift+F10 asks for the row's context menu as a right-click on it would.
class RowKeys : public QObject
{
    Q_OBJECT

public:
    using Open = std::function<void(const QModelIndex& index)>;

    /// Belongs to `list` and watches its keys from now on.
    RowKeys(QListView& list, Open open);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QListView& m_list;
    Open m_open;
};

} // namespace korvane
