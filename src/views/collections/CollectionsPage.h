#pragma once

#include "app/PageContext.h"
#include "models/PersistedModel.h"
#include "views/collections/AddAppsSearch.h"
#include "views/collections/CollectionNameDialog.h"
#include "views/shell/Page.h"

#include <QPointer>
#include <optional>

class QListView;
class QPushButton;
class QSplitter;
class QStackedWidget;

namespace korvane {

class CollectionDetailView;
class CollectionListModel;
class ContentUnavailableView;
class LibraryReadFailureView;
class SheetPresenter;
struct FiledCollection;

/// The collections page: the list of collections beside the apps of the one chosen, with notes,
/// exports, the new-collection prompt and the add-apps sheet. Main thread.
class CollectionsPage : public Page
{
    Q_OBJECT

public:
    /// `search` replaces the add-apps sheet's store search and pause (tests).
    explicit CollectionsPage(const PageContext& context,
                             std::optional<AddAppsSearch::Dependencies> search = std::nullopt,
                             QWidget* parent = nullptr);
    ~CollectionsPage() override;

    QString title() const override { return tr("Collections"); }

    /// Opens the "New Collection" prompt.
    void newCollection();
    /// Makes a collection of the name, spaces and tabs trimmed; a blank name makes nothing.
    void createCollection(const QString& name);
    /// Opens the add-apps sheet for the collection shown.
    void addApps();
    void deleteCollection(RecordId collection);
    void select(RecordId collection);

    /// The collection the detail pane shows: the one selected, else the oldest.
    const FiledCollection* shownCollection() const;

    bool isShowingEmptyState() const;

    CollectionListModel& listModel() { return *m_listModel; }

    QListView& list() { return *m_list; }

    CollectionDetailView& detail() { return *m_detail; }

    QPushButton& addAppButton() { return *m_addApp; }

    QPushButton& newCollectionButton() { return *m_new; }

    SheetPresenter& addAppsSheet() { return *m_sheet; }

    /// The open prompt, else null.
    CollectionNameDialog* namePrompt() const;

private:
    void showCollections();
    void showRowMenu(const QPoint& position);

    PageContext m_context;
    std::optional<AddAppsSearch::Dependencies> m_search;
    std::optional<RecordId> m_selected;
    std::optional<RecordId> m_addingTo;
    CollectionListModel* m_listModel;
    QPushButton* m_new;
    QPushButton* m_addApp;
    QStackedWidget* m_content;
    QWidget* m_loading;
    ContentUnavailableView* m_empty;
    LibraryReadFailureView* m_readFailure;
    QListView* m_list;
    CollectionDetailView* m_detail;
    SheetPresenter* m_sheet;
    QPointer<CollectionNameDialog> m_prompt;
};

} // namespace korvane
