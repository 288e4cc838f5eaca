/*
 * Shows the entries of one collection as a list that can be edited, exported or copied, or an
 * invitation to add apps when it holds none. Data comes in through setCollection, and showEntries
 * fills the model from it and picks the page. Deletions and notes go out to the collections
 * library without changing the copy held here, so the list catches up when setCollection is called
 * again. Typed notes wait in the model until saveNotes hands them over, which happens after a
 * pause in typing and before whatever would lose or miss them: another collection, a removal, an
 * export, quitting, destruction. Clicks and keys on rows arrive through one event filter on the
 * list and its viewport.
 */
#include "views/collections/CollectionDetailView.h"

#include "app/AppSignals.h"
#include "app/AppState.h"
#include "app/CollectionsLibrary.h"
#include "app/LiveQuery.h"
#include "app/ShownText.h"
#include "app/StoreWorker.h"
#include "components/AppResultsView.h"
#include "components/ContentUnavailableView.h"
#include "components/FileExporter.h"
#include "components/IconTable.h"
#include "components/KeyboardPlace.h"
#include "components/LibraryReadFailureView.h"
#include "components/StoreFailureNote.h"
#include "models/AppRef.h"
#include "views/collections/CollectionEntriesModel.h"
#include "views/collections/EntryRowDelegate.h"
#include "views/collections/UnsavedNotesBar.h"
#include "views/shell/PageNavigation.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane {

namespace {

// Plain text leaves the switch by break and shares the last return, so a value outside the
// enumerators also ends up as plain text.
ContentType contentType(CollectionExporter::Format format)
{
    switch (format) {
    case CollectionExporter::Format::csv:
        return ContentType::commaSeparatedText;
    case CollectionExporter::Format::json:
        return ContentType::json;
    case CollectionExporter::Format::markdown:
        return ContentType::markdown;
    case CollectionExporter::Format::plainText:
        break;
    }
    return ContentType::plainText;
}

} // namespace

CollectionDetailView::CollectionDetailView(const PageContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_model(new CollectionEntriesModel(context.images, this))
    , m_owned(AppResultsView::ownedIdsQuery(context.storeWorker, this))
    , m_noteTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("collectionDetail"));
    setMinimumWidth(380);
    // Each edit starts the timer anew, so a save comes kNoteSaveDelay after the last edit, not
    // after the first.
    m_noteTimer->setSingleShot(true);
    m_noteTimer->setInterval(kNoteSaveDelay);
    connect(m_noteTimer, &QTimer::timeout, this, &CollectionDetailView::saveNotes);
    connect(m_model, &CollectionEntriesModel::noteEdited, m_noteTimer, qOverload<>(&QTimer::start));
    // Quit waits for the changes handed to the store: the notes typed so far go first.
    connect(&m_context.appSignals, &AppSignals::quitRequested, this, &CollectionDetailView::saveNotes);
    // Quitting closes windows without asking them; the notes must reach the store first.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
        saveNotes();
        // Waits only after saveNotes has handed over the last notes; the other way round, those
        // notes would not be waited for.
        m_context.collections.waitForWrites();
    });
    // Unread owned apps mark none, and the note says why.
    connect(m_owned, &LiveQueryBase::changed, this,
            [this] { m_model->setOwnedIds(m_owned->rows().value_or(std::unordered_set<std::int64_t>{})); });
    // A note that could not be saved is not kept in its row, which shows the stored one: it stays to be
    // copied in the bar of unsaved notes.
    connect(&m_context.storeWorker, &StoreWorker::writeFailed, m_model, &CollectionEntriesModel::forgetSavingNotes);
    // Notes typed for an entry this window removes are saved before it goes, not told as lost after.
    connect(&m_context.collections, &CollectionsLibrary::removing, this, &CollectionDetailView::saveNotes);

    m_export = new QToolButton;
    m_export->setObjectName(QStringLiteral("exportList"));
    m_export->setText(tr("Export List"));
    m_export->setIcon(iconForSymbol("square.and.arrow.up"));
    m_export->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_export->setToolTip(tr("Export or copy this collection's apps"));
    m_export->setPopupMode(QToolButton::InstantPopup);
    // The button's setMenu takes no ownership, so the menu is made a child of the button to be
    // deleted with it.
    m_exportMenu = new QMenu(m_export);
    m_exportMenu->addAction(tr("Copy as Markdown"), this, &CollectionDetailView::copyMarkdown);
    m_exportMenu->addSeparator();
    for (const CollectionExporter::Format format : CollectionExporter::kAllFormats) {
        const std::string_view label = CollectionExporter::menuLabel(format);
        // A string_view need not end in a null character, so its length is passed along. The
        // action's lambda captures the format by value because it runs long after the loop has
        // ended.
        m_exportMenu->addAction(QString::fromUtf8(label.data(), static_cast<int>(label.size())), this,
                                [this, format] { exportAs(format); });
    }
    m_export->setMenu(m_exportMenu);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(16, 8, 16, 0);
    bar->addStretch(1);
    bar->addWidget(m_export);

    m_empty = new ContentUnavailableView;
    m_empty->setSymbol(QStringLiteral("tray"));
    m_empty->setTitle(tr("Empty Collection"));
    auto* addApps = new QPushButton(tr("Add Apps…"));
    addApps->setObjectName(QStringLiteral("addAppsButton"));
    connect(addApps, &QPushButton::clicked, this, &CollectionDetailView::addRequested);
    m_empty->addAction(addApps);

    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("collectionEntries"));
    m_list->setAccessibleName(tr("Apps in the collection"));
    // Delete on a row deletes its entry at once.
    KeyboardPlace::neverHandTo(*m_list);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new EntryRowDelegate(*m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->viewport()->setBackgroundRole(QPalette::Window);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Without a selection, the current index alone says which row the keyboard acts on.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    // The view itself starts an edit only on the platform's edit key. A click on a note starts it
    // through handleClick, whose explicit edit call does not depend on these triggers.
    m_list->setEditTriggers(QAbstractItemView::EditKeyPressed);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Mouse events of an item view reach its viewport and key events reach the view itself, so
    // both need the filter.
    m_list->viewport()->installEventFilter(this);
    m_list->installEventFilter(this);
    auto* inset = new QWidget;
    auto* insetLayout = new QVBoxLayout(inset);
    insetLayout->setContentsMargins(16, 16, 16, 16);
    auto* ownedFailure = new StoreFailureNote(inset);
    ownedFailure->setObjectName(QStringLiteral("ownedReadFailure"));
    LibraryReadFailureView::follow(*ownedFailure, *m_owned,
                                   tr("Couldn't read My Apps: %1 Owned apps can't be marked."));
    insetLayout->addWidget(ownedFailure);
    insetLayout->addWidget(m_list);

    m_content = new QStackedWidget;
    m_content->addWidget(m_empty);
    m_content->addWidget(inset);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bar);
    // Stands above the stack, so it does not depend on which of the two pages is showing.
    layout->addWidget(new UnsavedNotesBar(m_context.collections, this));
    layout->addWidget(m_content, 1);
    // No collection is set yet, so this gives the model no rows, shows the empty page without a
    // description and disables the export.
    showEntries();
}

CollectionDetailView::~CollectionDetailView()
{
    // Handed to the store's worker, which outlives the page; nothing waits for it here.
    saveNotes();
}

void CollectionDetailView::setCollection(const FiledCollection& filed)
{
    // Pending notes belong to the entries on show, so they are saved before another collection's
    // rows replace them. New data for the same collection forces no save, and a running timer goes
    // on.
    if (!m_filed || m_filed->collection.id != filed.collection.id) {
        saveNotes();
    }
    m_filed = filed;
    showEntries();
}

void CollectionDetailView::showEntries()
{
    // Has to be read before setEntries, after which the old current row can no longer be asked
    // for.
    const std::vector<RecordId> kept = currentAndNeighbours();
    m_model->setEntries(m_filed ? m_filed->sortedEntries() : std::vector<CollectionEntry>{});
    keepCurrent(kept);
    const bool empty = m_model->rowCount() == 0;
    m_export->setEnabled(!empty);
    if (m_filed) {
        m_empty->setDescription(tr("Search for apps to add, or right-click an app anywhere in Korvane and choose "
                                   "\u201CAdd to %1\u201D.")
                                    .arg(ShownText::lineFrom(m_filed->collection.name)));
    }
    // The stack hands the keyboard on from the page it leaves to the next page's first control: from
    // Add Apps… that is the entries, where Delete deletes at once.
    const bool keyboardOnEmptyState = KeyboardPlace::isIn(*m_empty);
    // The list's parent is the inset widget, the page that also holds the note about owned apps.
    m_content->setCurrentWidget(empty ? m_empty : m_list->parentWidget());
    if (!empty && keyboardOnEmptyState) {
        KeyboardPlace::handTo({this});
    }
}

// The entry of the current row first, then those after it, then those before it, nearest first.
std::vector<RecordId> CollectionDetailView::currentAndNeighbours() const
{
    // With current row 2 of five rows, the order is 2, 3, 4, 1, 0. With no current row it stays
    // empty, and keepCurrent then picks none.
    std::vector<RecordId> order;
    const QModelIndex current = m_list->currentIndex();
    if (!current.isValid()) {
        return order;
    }
    for (int row = current.row(); row < m_model->rowCount(); ++row) {
        order.push_back(m_model->record(row).id);
    }
    for (int row = current.row() - 1; row >= 0; --row) {
        order.push_back(m_model->record(row).id);
    }
    return order;
}

// Rows read anew forget the current one: it stays on its entry, or, once that entry went (a Delete),
// moves to the next, so that the keyboard's ring stays in the list.
void CollectionDetailView::keepCurrent(const std::vector<RecordId>& order)
{
    if (m_list->currentIndex().isValid()) {
        return;
    }
    // Ids no longer in the model are passed over. With rows A, B, C, D and B deleted while
    // current, the order is B, C, D, A, so C becomes current; had D been deleted, it would be C as
    // well, the nearest one before.
    for (const RecordId& id : order) {
        if (const auto row = m_model->rowOf(id)) {
            m_list->setCurrentIndex(m_model->index(*row));
            return;
        }
    }
}

bool CollectionDetailView::isShowingEmptyState() const
{
    return m_content->currentWidget() == m_empty;
}

void CollectionDetailView::saveNotes()
{
    // Everything pending goes out now, so a timeout still to come would have nothing left to save.
    m_noteTimer->stop();
    for (const auto& [id, note] : m_model->takePendingNotes()) {
        m_context.collections.setNote(RecordId{id}, note);
    }
}

// Needs a collection to be set, as m_filed is read unchecked; both callers return early without
// one.
std::vector<CollectionEntry> CollectionDetailView::entriesAsTyped()
{
    // The notes typed so far are saved first, and go out as they read on screen even before the
    // store's rows come back with them.
    saveNotes();
    std::vector<CollectionEntry> entries = m_filed->sortedEntries();
    for (CollectionEntry& entry : entries) {
        // An entry that has no row in the model keeps the note it has in m_filed.
        if (const auto row = m_model->rowOf(entry.id)) {
            entry.note = m_model->index(*row).data(CollectionEntriesModel::NoteRole).toString().toStdString();
        }
    }
    return entries;
}

void CollectionDetailView::copyMarkdown()
{
    if (!m_filed) {
        return;
    }
    const std::string markdown = CollectionExporter::markdown(m_filed->collection, entriesAsTyped());
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(QString::fromStdString(markdown));
}

void CollectionDetailView::exportAs(CollectionExporter::Format format)
{
    if (!m_filed) {
        return;
    }
    FileExporter::save(*this, CollectionExporter::text(format, m_filed->collection, entriesAsTyped()),
                       contentType(format),
                       QString::fromStdString(CollectionExporter::proposedFileName(m_filed->collection, format)));
}

// The row must exist in the model; callers take it from a valid index. The app is opened in the
// country kept with the entry.
void CollectionDetailView::openEntry(int row)
{
    const CollectionEntry& entry = m_model->record(row);
    openFromPage(*this, m_context.appState, AppRef{entry.trackId, entry.country, entry.platform(), entry.name});
}

// Only asks the library to delete. The list is refilled by a later setCollection, and keepCurrent
// then moves the current row on.
void CollectionDetailView::deleteEntry(int row)
{
    m_context.collections.deleteEntry(m_model->record(row).id);
}

// Takes a position in viewport coordinates, as indexAt and visualRect do. Returns true only if a
// part of the row acted on the click; trash is tested first, then note, then link.
bool CollectionDetailView::handleClick(const QPoint& position)
{
    const QModelIndex index = m_list->indexAt(position);
    if (!index.isValid()) {
        return false;
    }
    const auto parts = EntryRowDelegate::geometry(m_list->visualRect(index),
                                                  index.data(CollectionEntriesModel::NotePreviewRole).toString());
    if (parts.trash.contains(position)) {
        deleteEntry(index.row());
        return true;
    }
    if (parts.note.contains(position)) {
        // Makes the clicked row current first, so that later keys act on the row whose note was
        // edited.
        m_list->setCurrentIndex(index);
        m_list->edit(index);
        return true;
    }
    if (parts.link.contains(position)) {
        openEntry(index.row());
        return true;
    }
    return false;
}

bool CollectionDetailView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // A click that hits no part of a row is not swallowed and goes on to the list as usual.
        if (mouse->button() == Qt::LeftButton && handleClick(mouse->position().toPoint())) {
            return true;
        }
    }
    // Without a current row there is nothing to open or delete, so the keys pass through to the
    // list.
    if (watched == m_list && event->type() == QEvent::KeyPress && m_list->currentIndex().isValid()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return is the key of the main block, Enter the one of the number pad.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            openEntry(m_list->currentIndex().row());
            return true;
        }
        if (key == Qt::Key_Delete) {
            deleteEntry(m_list->currentIndex().row());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace korvane
