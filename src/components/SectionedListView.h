#pragma once

#include <QListView>

namespace korvane {

/// A list of records under headings (rows whose `headingRole` is true, RecordListModel's IsHeaderRole):
/// Tab, the arrows, Home, End and the page keys step over the headings to the records, which alone
/// are acted on; the keyboard coming into the list lands on a record, never on a heading.
class SectionedListView : public QListView
{
    Q_OBJECT

public:
    explicit SectionedListView(int headingRole, QWidget* parent = nullptr);

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

private:
    bool isHeading(const QModelIndex& index) const;

    int m_headingRole;
};

} // namespace korvane
