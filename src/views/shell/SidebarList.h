#pragma once

#include "app/SidebarItem.h"
#include "views/shell/Destinations.h"

#include <QIcon>
#include <QString>
#include <QTreeWidget>
#include <map>
#include <vector>

namespace korvane {

/// The sidebar of the main window: the rows of the destination table in their sections ("Discover",
/// "Library", and Alerts alone), with their icons, the Library badges and the unread-alerts dot.
/// Selection is always one item; while the list has the keyboard, a ring in the selection's text
/// colour marks it.
class SidebarList : public QTreeWidget
{
    Q_OBJECT

public:
    static constexpr int kMinimumWidth = 180;
    static constexpr int kIdealWidth = 210;
    /// Space above and below a row's text, in pixels.
    static constexpr int kRowPadding = 4;

    explicit SidebarList(const Destinations& destinations, QWidget* parent = nullptr);

    /// Shows the item as selected without announcing a choice.
    void showSelection(SidebarItem item);
    SidebarItem shownSelection() const;

    /// A count of 0 shows no badge.
    void setBadge(SidebarItem item, int count);
    QString badgeText(SidebarItem item) const;
    /// The row's dot or warning, drawn at its end; null while it shows none.
    QIcon markIcon(SidebarItem item) const;
    /// The help of the row's dot or warning, shown over the mark.
    QString markToolTip(SidebarItem item) const;

    /// The rows of a section, in table order.
    std::vector<SidebarItem> itemsIn(SidebarSection section) const;

    /// The dot beside Alerts while there is at least one unread alert, with its help text.
    void setUnreadAlerts(int count);
    bool showsAlertsDot() const;

    /// In place of the row's badge or dot, a warning that what it counts could not be read, with
    /// `why` as its help ("Couldn't read the alerts: disk I/O error."); an empty `why` ends it.
    void setReadFailure(SidebarItem item, const QString& why);
    /// The warning's help, or empty while the row shows none.
    QString readFailure(SidebarItem item) const;

    QTreeWidgetItem* row(SidebarItem item) const;

    /// "1 new alert", "3 new alerts".
    static QString unreadAlertsHelp(int count);
    /// What a row's count stands for, as a screen reader reads it: "3 apps in Compare".
    static QString badgeHelp(SidebarItem item, int count);

    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

signals:
    /// The user selected a row (by mouse or keyboard).
    void itemChosen(SidebarItem item);
    /// The user clicked a row, also the selected one.
    void itemClicked(SidebarItem item);

private:
    void addSections(const Destinations& destinations);
    /// Shows the row's mark: its warning, else its badge or dot.
    void showMarks(SidebarItem item);
    void followSelection();
    QTreeWidgetItem* makeRow(const Destination& destination);
    static std::optional<SidebarItem> itemOf(const QTreeWidgetItem* row);

    std::map<SidebarItem, QTreeWidgetItem*> m_rows;
    std::map<SidebarSection, QTreeWidgetItem*> m_sections;
    bool m_showing = false;
    bool m_followPending = false;
    int m_unreadAlerts = 0;
    std::map<SidebarItem, int> m_badges;
    std::map<SidebarItem, QString> m_readFailures;
};

} // namespace korvane
