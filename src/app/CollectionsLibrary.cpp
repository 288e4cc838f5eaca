/*
 * Gives the views the filed collections as last read and passes their changes to the store worker.
 * Reads come from one LiveQuery over both record types, whose changed signal is relayed; until its
 * first rows arrive, lookups answer with nothing or with general wording. Changes take their
 * descriptions from those rows on the calling side, then run in closures that receive a
 * ModelContext. Results that must come back, a created collection or an unsaved note, return
 * through postToMain.
 */
#include "app/CollectionsLibrary.h"

#include "app/Handoff.h"
#include "app/LiveQuery.h"
#include "app/ShownText.h"
#include "app/StoreWorker.h"
#include "models/AppCollection.h"
#include "models/CollectionEntry.h"
#include "platform/ModelContext.h"
#include "platform/RecordGone.h"

#include <QPointer>

namespace korvane {

namespace {

QString quotedName(const std::string& name)
{
    return QStringLiteral("\u201C%1\u201D").arg(ShownText::lineFrom(name));
}

} // namespace

CollectionsLibrary::CollectionsLibrary(StoreWorker& worker, QObject* parent)
    : QObject(parent)
    , m_worker(worker)
    , m_query(new LiveQuery<std::vector<FiledCollection>>(worker, modelNames<AppCollection, CollectionEntry>(),
                                                          &CollectionActions::fetchAll, this))
{
    connect(m_query, &LiveQueryBase::changed, this, &CollectionsLibrary::changed);
}

const std::optional<std::vector<FiledCollection>>& CollectionsLibrary::collections() const
{
    return m_query->rows();
}

const FiledCollection* CollectionsLibrary::find(RecordId collection) const
{
    if (!m_query->rows()) {
        return nullptr;
    }
    for (const FiledCollection& filed : *m_query->rows()) {
        if (filed.collection.id == collection) {
            return &filed;
        }
    }
    return nullptr;
}

bool CollectionsLibrary::isLoaded() const
{
    return m_query->isLoaded();
}

LiveQueryBase& CollectionsLibrary::reads() const
{
    return *m_query;
}

// None means the rows have not been read yet, which a view must not take for "not filed"; once
// they are there, an unknown collection gives false.
std::optional<bool> CollectionsLibrary::contains(RecordId collection, std::int64_t trackId,
                                                 const std::string& country) const
{
    if (!m_query->rows()) {
        return std::nullopt;
    }
    const FiledCollection* filed = find(collection);
    return filed && CollectionActions::contains(filed->entries, trackId, country);
}

QString CollectionsLibrary::collectionName(RecordId collection) const
{
    const FiledCollection* filed = find(collection);
    return filed ? quotedName(filed->collection.name) : tr("the collection");
}

QString CollectionsLibrary::entryName(RecordId entry) const
{
    if (!m_query->rows()) {
        return tr("the app");
    }
    for (const FiledCollection& filed : *m_query->rows()) {
        for (const CollectionEntry& stored : filed.entries) {
            if (stored.id == entry) {
                return quotedName(stored.name);
            }
        }
    }
    return tr("the app");
}

// Before the first read value_or supplies an empty list, so the loop is skipped and the general
// wording is returned.
QString CollectionsLibrary::entryCollectionName(RecordId entry) const
{
    for (const FiledCollection& filed : m_query->rows().value_or(std::vector<FiledCollection>{})) {
        for (const CollectionEntry& stored : filed.entries) {
            if (stored.id == entry) {
                return quotedName(filed.collection.name);
            }
        }
    }
    return tr("the collection");
}

void CollectionsLibrary::add(RecordId collection, const ITunesApp& app, Platform platform, const std::string& country)
{
    // The action's own unit joins the write's, so a failure inside it fails the write as a whole.
    const QString named = collectionName(collection);
    // The texts are built here because the closure may run after the rows have changed, and on
    // another thread. It captures copies only and must not reach for members of this object.
    const std::string gone = tr("The collection %1 no longer exists").arg(named).toStdString();
    m_worker.write(tr("Add %1 to %2").arg(quotedName(app.trackName), named), [=](ModelContext& context) {
        if (CollectionActions::add(context, app, platform, country, collection) ==
            CollectionActions::Filing::collectionGone) {
            // A missing collection comes back from add() as a value, not an exception; throwing
            // turns it into a failed write carrying the text prepared above.
            throw RecordGone(gone);
        }
    });
}

void CollectionsLibrary::remove(RecordId collection, std::int64_t trackId, const std::string& country)
{
    QString app = tr("the app");
    if (const FiledCollection* filed = find(collection)) {
        for (const CollectionEntry& entry : filed->entries) {
            if (entry.trackId == trackId && entry.country == country) {
                app = quotedName(entry.name);
            }
        }
    }
    // Announced before the write is handed over, so listeners can act while the entry is still in
    // the rows.
    emit removing();
    m_worker.write(tr("Remove %1 from %2").arg(app, collectionName(collection)),
                   [=](ModelContext& context) { CollectionActions::remove(context, trackId, country, collection); });
}

void CollectionsLibrary::create(const std::string& name, std::optional<FirstEntry> first,
                                std::function<void(const AppCollection&)> created)
{
    // The library may be destroyed before the closure runs, so it is held through a QPointer that
    // then becomes null. The worker is captured by reference and must outlive the change.
    QPointer<CollectionsLibrary> self(this);
    StoreWorker& worker = m_worker;
    const QString description = tr("Create the collection %1").arg(quotedName(name));
    m_worker.runChange(description, [self, &worker, description, name, first = std::move(first),
                                     created = std::move(created)](ModelContext& context) {
        std::optional<AppCollection> made;
        worker.commit(context, description,
                      [&](ModelContext& writer) { made = CollectionActions::create(writer, name, first); });
        // Nothing is reported back when no collection was made or the caller passed no callback.
        if (!made || !created) {
            return;
        }
        // The collection is copied into the posted closure, since `made` ends with this one; the
        // callback thus runs on the main thread, where it may touch views.
        postToMain(self, [made = *made, created] { created(made); });
    });
}

void CollectionsLibrary::deleteCollection(RecordId collection)
{
    emit removing();
    // The name is looked up while the collection is still in the rows; once it is deleted, the
    // description could only say "the collection".
    m_worker.write(tr("Delete the collection %1").arg(collectionName(collection)),
                   [collection](ModelContext& context) { CollectionActions::deleteCollection(context, collection); });
}

void CollectionsLibrary::deleteEntry(RecordId entry)
{
    emit removing();
    m_worker.write(tr("Remove %1 from the collection").arg(entryName(entry)),
                   [entry](ModelContext& context) { CollectionActions::deleteEntry(context, entry); });
}

void CollectionsLibrary::setNote(RecordId entry, const std::string& note)
{
    // The note is kept to be copied whenever it is not saved: for an entry removed meanwhile, in another
    // window or process, and for a save the library refused. It is never dropped as if it had been saved.
    const QString named = entryName(entry);
    // Both failure messages are made ready now, while the entry and its collection can still be
    // named; which one applies is known only after the commit.
    const QString gone = tr("%1 is no longer in %2; the note wasn't saved").arg(named, entryCollectionName(entry));
    const QString refused = tr("The note on %1 in %2 wasn't saved").arg(named, entryCollectionName(entry));
    const QString description = tr("Save the note on %1").arg(named);
    QPointer<CollectionsLibrary> self(this);
    StoreWorker& worker = m_worker;
    m_worker.runChange(description, [self, &worker, description, entry, note, gone, refused](ModelContext& context) {
        bool entryGone = false;
        const bool saved = worker.commit(context, description, [&](ModelContext& writer) {
            if (!CollectionActions::setNote(writer, entry, note)) {
                // commit() reports just success or failure, so this flag, set before the throw,
                // tells a vanished entry from a refused save.
                entryGone = true;
                throw RecordGone(gone.toStdString());
            }
        });
        if (!saved) {
            // Hands the note's text back with the matching message; m_unsavedNotes is thereby
            // changed only on the main thread.
            postToMain(self, [self, unsaved = UnsavedNote{entryGone ? gone : refused, QString::fromStdString(note)}] {
                self->keepUnsavedNote(unsaved);
            });
        }
    });
}

void CollectionsLibrary::keepUnsavedNote(UnsavedNote unsaved)
{
    m_unsavedNotes.push_back(std::move(unsaved));
    emit unsavedNotesChanged();
}

void CollectionsLibrary::dismissUnsavedNotes()
{
    // Dismissing an empty list emits nothing, so observers are not refreshed without cause.
    if (!m_unsavedNotes.empty()) {
        m_unsavedNotes.clear();
        emit unsavedNotesChanged();
    }
}

void CollectionsLibrary::waitForWrites()
{
    m_worker.waitForDone();
}

} // namespace korvane
