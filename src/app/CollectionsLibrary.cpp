#include "app/CollectionsLibrary.h"

#include "app/Handoff.h"
#include "app/LiveQuery.h"
#include "models/AppCollection.h"
#include "models/CollectionEntry.h"
#include "platform/ModelContext.h"

#include <QPointer>

namespace korvane {

CollectionsLibrary::CollectionsLibrary(StoreWorker& worker, QObject* parent)
    : QObject(parent)
    , m_worker(worker)
    , m_query(new LiveQuery<std::vector<FiledCollection>>(worker, modelNames<AppCollection, CollectionEntry>(),
                                                          &CollectionActions::fetchAll, this))
{
    connect(m_query, &LiveQueryBase::changed, this, &CollectionsLibrary::changed);
}

const std::vector<FiledCollection>& CollectionsLibrary::collections() const
{
    return m_query->rows();
}

const FiledCollection* CollectionsLibrary::find(RecordId collection) const
{
    for (const FiledCollection& filed : m_query->rows()) {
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

bool CollectionsLibrary::contains(RecordId collection, std::int64_t trackId, const std::string& country) const
{
    const FiledCollection* filed = find(collection);
    return filed && CollectionActions::contains(filed->entries, trackId, country);
}

void CollectionsLibrary::add(RecordId collection, const ITunesApp& app, Platform platform, const std::string& country)
{
    m_worker.run([=](ModelContext& context) { CollectionActions::add(context, app, platform, country, collection); });
}

void CollectionsLibrary::remove(RecordId collection, std::int64_t trackId, const std::string& country)
{
    m_worker.run([=](ModelContext& context) { CollectionActions::remove(context, trackId, country, collection); });
}

void CollectionsLibrary::toggle(RecordId collection, const ITunesApp& app, Platform platform,
                                const std::string& country)
{
    if (contains(collection, app.trackId, country)) {
        remove(collection, app.trackId, country);
    } else {
        add(collection, app, platform, country);
    }
}

void CollectionsLibrary::create(const std::string& name, std::optional<FirstEntry> first,
                                std::function<void(const AppCollection&)> created)
{
    QPointer<CollectionsLibrary> self(this);
    m_worker.run([self, name, first = std::move(first), created = std::move(created)](ModelContext& context) {
        auto made = CollectionActions::create(context, name, first);
        if (!made || !created) {
            return;
        }
        postToMain(self, [made = *made, created] { created(made); });
    });
}

void CollectionsLibrary::deleteCollection(RecordId collection)
{
    m_worker.run([collection](ModelContext& context) { CollectionActions::deleteCollection(context, collection); });
}

void CollectionsLibrary::deleteEntry(RecordId entry)
{
    m_worker.run([entry](ModelContext& context) { CollectionActions::deleteEntry(context, entry); });
}

void CollectionsLibrary::setNote(RecordId entry, const std::string& note)
{
    m_worker.run([entry, note](ModelContext& context) { CollectionActions::setNote(context, entry, note); });
}

void CollectionsLibrary::waitForWrites()
{
    m_worker.waitForDone();
}

} // namespace korvane
