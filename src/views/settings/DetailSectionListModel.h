#pragma once

#include "models/DetailLayout.h"

#include <QAbstractListModel>

namespace korvane {

/// The detail page's sections as the user lays them out: one row per section in order, checked
/// while the section is shown. Rows can be moved and their check flipped; every change is reported
/// by layoutEdited(). Main thread.
class DetailSectionListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role
    {
        summaryRole = Qt::UserRole + 1,
        symbolRole,
        /// True for a hidden section whose hiding saves store requests.
        requestSavedRole,
    };

    using QAbstractListModel::QAbstractListModel;

    /// The four sections that cost requests of their own.
    static bool savesRequests(DetailSection section);

    const DetailLayout& layout() const { return m_layout; }

    /// Replaces the rows; reports no edit.
    void setLayout(const DetailLayout& layout);

    DetailSection sectionAt(int row) const { return m_layout.order().at(static_cast<std::size_t>(row)); }

    void setVisible(DetailSection section, bool visible);
    void toggleHidden(DetailSection section);
    /// Moves a section to `target` (clamped to the rows), counted after it leaves its place.
    void move(DetailSection section, int target);
    void showAll();
    void reset();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override;
    /// Drags end here: the destination counts in the list before the rows leave.
    bool moveRows(const QModelIndex& sourceParent, int sourceRow, int count, const QModelIndex& destinationParent,
                  int destinationChild) override;

signals:
    /// The user changed the layout; it is to be stored.
    void layoutEdited();

private:
    void edit(DetailLayout layout);
    void reorder(DetailLayout layout);

    DetailLayout m_layout;
};

} // namespace korvane
