#pragma once

#include "app/PageContext.h"
#include "models/SavedSearch.h"
#include "views/shell/Page.h"

#include <QStyledItemDelegate>
#include <vector>

class QLabel;
class QListView;
class QMenu;
class QStackedWidget;

namespace korvane {

template <class Rows>
class LiveQuery;
class LibraryReadFailureView;
class SavedSearchesModel;
struct SearchPreset;

/// Paints the saved-searches column: section headers, cards for presets and saved searches, the
/// restore link and the empty note.
class SavedSearchCardDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

/// The page behind the sidebar's Saved Searches item: suggested searches that can be hidden and
/// restored, and the user's saved searches, each run on the search page with a click.
class SavedSearchesPage : public Page
{
    Q_OBJECT

public:
    explicit SavedSearchesPage(PageContext context, QWidget* parent = nullptr);

    QString title() const override { return tr("Saved Searches"); }

    void refresh() override;

    SavedSearchesModel& model() const { return *m_model; }

    QListView* list() const { return m_list; }

    QLabel* subtitleLabel() const { return m_subtitle; }

    bool isLoaded() const;

    /// What a click on a row does: runs a card, or restores the hidden suggestions.
    void activate(int row);
    void hidePreset(const SearchPreset& preset);
    void restorePresets();
    void run(const SearchPreset& preset);
    void run(const SavedSearch& search);
    void remove(const SavedSearch& search);
    /// The context menu of a row, filled but not shown.
    void fillContextMenu(QMenu& menu, int row);

private:
    std::string hiddenPresets() const;
    void showContent();

    PageContext m_context;
    SavedSearchesModel* m_model;
    LiveQuery<std::vector<SavedSearch>>* m_searches;
    QListView* m_list;
    QStackedWidget* m_content;
    QWidget* m_loading;
    LibraryReadFailureView* m_readFailure;
    QLabel* m_subtitle;
};

} // namespace korvane
