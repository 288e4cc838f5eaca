/*
 * Builds the page and keeps the list, the detail pane and the stacked content in step with the
 * collections library. Row clicks, newly made collections and the library's changed() signal all
 * end in showCollections(), which works out what is shown from m_selected and the library's latest
 * read. m_selected may be empty or name a collection the library doesn't have; shownCollection()
 * then falls back to the first one. For the add-apps sheet, m_addingTo has to be set before
 * present(), because the sheet's builder looks the collection up by it.
 */
#include "views/collections/CollectionsPage.h"

#include "app/CollectionsLibrary.h"
#include "app/LiveQuery.h"
#include "components/ContentUnavailableView.h"
#include "components/IconTable.h"
#include "components/LibraryReadFailureView.h"
#include "components/RecordListLayout.h"
#include "components/SheetPresenter.h"
#include "components/StoreLoadingView.h"
#include "components/Theme.h"
#include "views/collections/AddAppsSheet.h"
#include "views/collections/CollectionDetailView.h"
#include "views/collections/CollectionListModel.h"
#include "views/collections/CollectionNameDialog.h"
#include "views/search/SearchDelay.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyledItemDelegate>

namespace korvane {

namespace {

// A list row: the collection's symbol and name, and its number of apps on the trailing edge.
class CollectionRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Only the height is raised, to at least 28 pixels; a width of 0 leaves the base width as
        // it is.
        return QStyledItemDelegate::sizeHint(option, index).expandedTo(QSize(0, 28));
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QString count = QString::number(index.data(CollectionListModel::CountRole).toInt());
        const QFont font = Theme::font(Theme::TextStyle::caption);
        const double width = QFontMetricsF(font).horizontalAdvance(count);
        QStyleOptionViewItem name(option);
        // Keeps the name clear of the number. A number 14 pixels wide takes 30 off the right edge:
        // its own 14, the 10 of margin it is drawn with below, and a gap of 6.
        name.rect.setRight(option.rect.right() - static_cast<int>(width) - 16);
        // The selection fills the whole row, as the list's own rows do.
        if (option.state & QStyle::State_Selected) {
            painter->fillRect(option.rect, option.palette.brush(QPalette::Highlight));
        }
        QStyledItemDelegate::paint(painter, name, index);
        painter->save();
        painter->setFont(font);
        const bool selected = option.state & QStyle::State_Selected;
        painter->setPen(selected ? option.palette.color(QPalette::HighlightedText) : Theme::secondary(option.palette));
        painter->drawText(QRectF(option.rect).adjusted(0, 0, -10, 0), Qt::AlignRight | Qt::AlignVCenter, count);
        painter->restore();
    }
};

} // namespace

CollectionsPage::CollectionsPage(const PageContext& context, std::optional<AddAppsSearch::Dependencies> search,
                                 QWidget* parent)
    : Page(parent)
    , m_context(context)
    , m_search(std::move(search))
    , m_listModel(new CollectionListModel(this))
{
    setObjectName(QStringLiteral("collectionsPage"));
    setWindowTitle(title());

    QLabel* subtitle = nullptr;
    QBoxLayout* titles = RecordListLayout::titleBlock(title(), subtitle);
    m_new = new QPushButton(iconForSymbol("folder.badge.plus"), tr("New Collection"));
    m_new->setObjectName(QStringLiteral("newCollection"));
    m_new->setToolTip(tr("New Collection"));
    connect(m_new, &QPushButton::clicked, this, &CollectionsPage::newCollection);
    m_addApp = new QPushButton(iconForSymbol("plus"), tr("Add App"));
    m_addApp->setObjectName(QStringLiteral("addApp"));
    m_addApp->setToolTip(tr("Search the App Store and add apps to this collection"));
    connect(m_addApp, &QPushButton::clicked, this, &CollectionsPage::addApps);
    auto* bar = RecordListLayout::headerBar(titles);
    bar->addWidget(m_new);
    bar->addWidget(m_addApp);

    m_empty = new ContentUnavailableView;
    m_empty->setSymbol(QStringLiteral("folder"));
    m_empty->setTitle(tr("No Collections"));
    m_empty->setDescription(tr("Group apps into collections like \u201CTo try\u201D or \u201CFor work\u201D, with your "
                               "own notes. Right-click any app to add it."));
    auto* emptyNew = new QPushButton(tr("New Collection"));
    emptyNew->setObjectName(QStringLiteral("emptyNewCollection"));
    connect(emptyNew, &QPushButton::clicked, this, &CollectionsPage::newCollection);
    m_empty->addAction(emptyNew);

    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("collectionList"));
    m_list->setAccessibleName(tr("Collections"));
    m_list->setModel(m_listModel);
    m_list->setItemDelegate(new CollectionRowDelegate(m_list));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setMinimumWidth(180);
    m_list->setMaximumWidth(300);
    m_list->setIconSize(QSize(16, 16));
    connect(m_list, &QWidget::customContextMenuRequested, this, &CollectionsPage::showRowMenu);
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& index) {
        if (index.isValid()) {
            select(m_listModel->record(index.row()).collection.id);
        }
    });
    // A screen reader's Toggle selects or unselects a row without making it current: once it is done,
    // the row it selected is shown, and the row shown stays highlighted.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // An ordinary click changes the selection before the current row, so the two are compared
        // only once the event loop runs again. With m_list as the context, the call is dropped if
        // the list goes first.
        QMetaObject::invokeMethod(
            m_list,
            [list = m_list] {
                // With row 2 current, toggling row 0 leaves row 0 selected alone, so it is made
                // current and currentChanged shows it. Toggling row 2 leaves nothing selected, so
                // row 2 is selected again; that fires selectionChanged once more, and the next run
                // finds the selection and the current row equal and stops.
                const QModelIndexList selected = list->selectionModel()->selectedIndexes();
                const QModelIndex current = list->currentIndex();
                if (selected.size() == 1 && selected.front() != current) {
                    list->setCurrentIndex(selected.front());
                } else if (selected.isEmpty() && current.isValid()) {
                    list->selectionModel()->select(current, QItemSelectionModel::Select);
                }
            },
            Qt::QueuedConnection);
    });

    m_detail = new CollectionDetailView(m_context);
    connect(m_detail, &CollectionDetailView::addRequested, this, [this] {
        if (m_detail->collection()) {
            // The pane's own collection is taken as the target, as m_selected may be empty while
            // the first collection is shown by default.
            m_addingTo = m_detail->collection()->collection.id;
            m_sheet->present();
        }
    });
    auto* split = new QSplitter(Qt::Horizontal);
    split->setChildrenCollapsible(false);
    split->addWidget(m_list);
    split->addWidget(m_detail);
    split->setStretchFactor(1, 1);
    split->setSizes({220, 600});

    m_content = new QStackedWidget;
    m_loading = new StoreLoadingView;
    m_content->addWidget(m_loading);
    m_content->addWidget(m_empty);
    m_content->addWidget(split);
    m_readFailure = new LibraryReadFailureView(m_context.collections.reads(), tr("Couldn't read the collections: %1"));
    m_content->addWidget(m_readFailure);
    RecordListLayout::pageColumn(*this, bar, m_content);

    m_sheet = new SheetPresenter(
        [this](std::function<void()> dismiss) -> QWidget* {
            // Looked up afresh when the sheet is built, as the collection may have been deleted
            // since its id was stored; the builder then returns a bare widget instead of null.
            const FiledCollection* filed = m_addingTo ? m_context.collections.find(*m_addingTo) : nullptr;
            if (!filed) {
                return new QWidget;
            }
            const AddDestination destination = AddDestination::forCollection(filed->collection);
            return m_search ? new AddAppsSheet(m_context, destination, std::move(dismiss), *m_search)
                            : new AddAppsSheet(m_context, destination, std::move(dismiss));
        },
        *this);
    connect(m_sheet, &SheetPresenter::dismissed, this, [this] { m_addingTo.reset(); });

    connect(&m_context.collections, &CollectionsLibrary::changed, this, &CollectionsPage::showCollections);
    // The library may have been read already, in which case no changed() need follow, so the page
    // is filled once here.
    showCollections();
}

CollectionsPage::~CollectionsPage() = default;

CollectionNameDialog* CollectionsPage::namePrompt() const
{
    return m_prompt;
}

bool CollectionsPage::isShowingEmptyState() const
{
    return m_content->currentWidget() == m_empty;
}

const FiledCollection* CollectionsPage::shownCollection() const
{
    // A choice the library doesn't hold is passed over but kept: a collection made a moment ago is
    // shown as soon as changed() arrives with it in the library.
    if (m_selected) {
        if (const FiledCollection* filed = m_context.collections.find(*m_selected)) {
            return filed;
        }
    }
    const auto& all = m_context.collections.collections();
    return all && !all->empty() ? &all->front() : nullptr;
}

void CollectionsPage::showCollections()
{
    // A static empty list lets `all` be a reference in both cases, without copying the library's
    // vector.
    static const std::vector<FiledCollection> none;
    const auto& read = m_context.collections.collections();
    const std::vector<FiledCollection>& all = read ? *read : none;
    m_listModel->setRecords(all);
    // The row selected is the collection whose entries are shown, the first one when none was chosen.
    const FiledCollection* shown = shownCollection();
    const std::optional<int> row = shown ? m_listModel->rowOf(shown->collection.id) : std::nullopt;
    const QModelIndex current = row ? m_listModel->index(*row) : QModelIndex();
    if (m_list->currentIndex() != current) {
        // Blocked, because currentChanged would call select() and so this method again, and would
        // turn the default first row into a chosen one. The view misses the signals as well, hence
        // the repaint by hand.
        QSignalBlocker quiet(m_list->selectionModel());
        m_list->selectionModel()->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect);
        m_list->viewport()->update();
    }
    // The order matters: before the first read `all` is empty too, so testing for emptiness ahead
    // of isLoaded() would show "No Collections" while still loading. The last case is the
    // splitter, which became the list's parent when the list was added to it.
    m_content->setCurrentWidget(m_context.collections.reads().failed() ? m_readFailure
                                : !m_context.collections.isLoaded()    ? m_loading
                                : all.empty()                          ? static_cast<QWidget*>(m_empty)
                                                                       : m_list->parentWidget());
    m_addApp->setEnabled(!all.empty());
    if (shown) {
        m_detail->setCollection(*shown);
    }
}

void CollectionsPage::select(RecordId collection)
{
    // A click on a row comes here with that row already current, so showCollections() leaves the
    // selection alone and goes on to the detail pane.
    m_selected = collection;
    showCollections();
}

void CollectionsPage::newCollection()
{
    // m_prompt is a QPointer and turns null when the closed dialog deletes itself, so a further
    // request is ignored only while a prompt exists.
    if (m_prompt) {
        return;
    }
    m_prompt = new CollectionNameDialog(this);
    m_prompt->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_prompt, &CollectionNameDialog::createRequested, this, &CollectionsPage::createCollection);
    SheetPresenter::open(*m_prompt);
}

void CollectionsPage::createCollection(const QString& name)
{
    const std::string trimmed = searchTerm(name.toStdString());
    if (trimmed.empty()) {
        return;
    }
    // The answer may come after the page is gone; the QPointer is then null and nothing is
    // selected.
    QPointer<CollectionsPage> self(this);
    m_context.collections.create(trimmed, std::nullopt, [self](const AppCollection& made) {
        if (self) {
            self->select(made.id);
        }
    });
}

void CollectionsPage::addApps()
{
    if (const FiledCollection* shown = shownCollection()) {
        m_addingTo = shown->collection.id;
        m_sheet->present();
    }
}

void CollectionsPage::deleteCollection(RecordId collection)
{
    // Clearing the choice lets the first remaining collection be shown; deleting another one
    // leaves the choice as it is.
    if (m_selected == collection) {
        m_selected.reset();
    }
    m_context.collections.deleteCollection(collection);
}

void CollectionsPage::showRowMenu(const QPoint& position)
{
    const QModelIndex index = m_list->indexAt(position);
    if (!index.isValid()) {
        return;
    }
    // The id is taken now, since popup() returns at once and rows may move while the menu is open.
    const RecordId collection = m_listModel->record(index.row()).collection.id;
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* remove = menu->addAction(iconForSymbol("trash"), tr("Delete Collection"));
    connect(remove, &QAction::triggered, this, [this, collection] { deleteCollection(collection); });
    // For a scroll area the requested position is in viewport coordinates, so the viewport maps
    // it.
    menu->popup(m_list->viewport()->mapToGlobal(position));
}

} // namespace korvane
