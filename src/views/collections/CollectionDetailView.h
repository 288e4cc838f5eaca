#pragma once

#include "app/PageContext.h"
#include "models/CollectionExporter.h"
#include "services/CollectionActions.h"

#include <QWidget>
#include <chrono>
#include <optional>
#include <unordered_set>
#include <vector>

class QListView;
class QMenu;
class QStackedWidget;
class QTimer;
class QToolButton;

namespace korvane {

class CollectionEntriesModel;
class ContentUnavailableView;
template <class Rows>
class LiveQuery;

/// The detail pane of the collections page: one collection's apps newest first, each with its note,
/// the export menu, and the empty state that offers to add apps. Notes are saved a moment after
/// the typing stops, when another collection is shown, when the pane goes and when the application
/// quits. Main thread.
class CollectionDetailView : public QWidget
{
    Q_OBJECT

public:
    /// How long the typing must rest before a note is saved.
    static constexpr std::chrono::milliseconds kNoteSaveDelay{600};

    explicit CollectionDetailView(const PageContext& context, QWidget* parent = nullptr);
    /// Hands the notes still typed to the store's worker, without waiting for them.
    ~CollectionDetailView() override;

    /// Shows the collection as last read; its entries follow each call.
    void setCollection(const FiledCollection& filed);

    const std::optional<FiledCollection>& collection() const { return m_filed; }

    /// Hands the typed notes to the store's worker.
    void saveNotes();

    /// The collection's Markdown onto the clipboard, replacing what it held.
    void copyMarkdown();
    /// Opens the save dialog for the format.
    void exportAs(CollectionExporter::Format format);

    CollectionEntriesModel& model() { return *m_model; }

    QListView& list() { return *m_list; }

    QToolButton& exportButton() { return *m_export; }

    QMenu& exportMenu() { return *m_exportMenu; }

    bool isShowingEmptyState() const;

    ContentUnavailableView& emptyState() { return *m_empty; }

signals:
    /// "Add Apps…" of the empty state.
    void addRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showEntries();
    std::vector<RecordId> currentAndNeighbours() const;
    void keepCurrent(const std::vector<RecordId>& order);
    /// The shown collection's entries with their notes as typed; saves the notes still pending.
    std::vector<CollectionEntry> entriesAsTyped();
    bool handleClick(const QPoint& position);
    void openEntry(int row);
    void deleteEntry(int row);

    PageContext m_context;
    std::optional<FiledCollection> m_filed;
    CollectionEntriesModel* m_model;
    LiveQuery<std::unordered_set<std::int64_t>>* m_owned;
    QTimer* m_noteTimer;
    QToolButton* m_export;
    QMenu* m_exportMenu;
    QStackedWidget* m_content;
    ContentUnavailableView* m_empty;
    QListView* m_list;
};

} // namespace korvane
