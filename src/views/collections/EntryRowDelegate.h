#pragma once

#include <QStyledItemDelegate>

class QListView;

namespace korvane {

/// A card of the collections page: the app's icon, name, owned mark, platform and when it was added,
/// its developer, the first lines of the note under them, and the trash button. The note is edited in
/// place, whole; each change goes to the model at once.
class EntryRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int kSpacing = 8;
    static constexpr int kMostNoteLines = 4;

    /// The parts of one card drawn in `rowRect`.
    struct Geometry
    {
        QRectF card;
        /// Icon and texts: a click here opens the app.
        QRectF link;
        QRectF icon;
        QRectF note;
        QRectF trash;
    };

    explicit EntryRowDelegate(QListView& list);

    /// `notePreview` is what the row shows of the note (CollectionEntriesModel::NotePreviewRole): a
    /// whole note of megabytes would take the window seconds to lay out.
    static Geometry geometry(const QRect& rowRect, const QString& notePreview);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

protected:
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    QListView& m_list;
};

} // namespace korvane
