#include "app/CollectionsLibrary.h"

#include "app/Handoff.h"
#include "app/LiveQuery.h"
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
    return QStringLiteral("\u201C%1\u201D").arg(QString::fromStdString(name));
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

void CollectionsLibrary::add(RecordId collection, const ITunesApp& app, Platform platform, const std::string& country)
{
    // The action's own unit joins the write's, so a failure inside it fails the write as a whole.
    const QString named = collectionName(collection);
    const std::string gone = tr("The collection %1 no longer exists").arg(named).toStdString();
    m_worker.write(tr("Add %1 to %2").arg(quotedName(app.trackName), named), [=](ModelContext& context) {
        if (CollectionActions::add(context, app, platform, country, collection) ==
            CollectionActions::Filing::collectionGone) {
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
    m_worker.write(tr("Remove %1 from %2").arg(app, collectionName(collection)),
                   [=](ModelContext& context) { CollectionActions::remove(context, trackId, country, collection); });
}

void CollectionsLibrary::create(const std::string& name, std::optional<FirstEntry> first,
                                std::function<void(const AppCollection&)> created)
{
    QPointer<CollectionsLibrary> self(this);
    StoreWorker& worker = m_worker;
    const QString description = tr("Create the collection %1").arg(quotedName(name));
    m_worker.runChange(description, [self, &worker, description, name, first = std::move(first),
                                     created = std::move(created)](ModelContext& context) {
        std::optional<AppCollection> made;
        worker.commit(context, description,
                      [&](ModelContext& writer) { made = CollectionActions::create(writer, name, first); });
        if (!made || !created) {
            return;
        }
        postToMain(self, [made = *made, created] { created(made); });
    });
}

void CollectionsLibrary::deleteCollection(RecordId collection)
{
    m_worker.write(tr("Delete the collection %1").arg(collectionName(collection)),
                   [collection](ModelContext& context) { CollectionActions::deleteCollection(context, collection); });
}

void CollectionsLibrary::deleteEntry(RecordId entry)
{
    m_worker.write(tr("Remove %1 from the collection").arg(entryName(entry)),
                   [entry](ModelContext& context) { CollectionActions::deleteEntry(context, entry); });
}

void CollectionsLibrary::setNote(RecordId entry, const std::string& note)
{
    m_worker.write(tr("Save the note on %1").arg(entryName(entry)),
                   [entry, note](ModelContext& context) { CollectionActions::setNote(context, entry, note); });
}

void CollectionsLibrary::waitForWrites()
{
    m_worker.waitForDone();
}

} // namespace korvane
