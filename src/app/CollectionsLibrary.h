#pragma once

#include "models/ITunesApp.h"
#include "models/Platform.h"
#include "services/CollectionActions.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

class LiveQueryBase;
class StoreWorker;
template <class Rows>
class LiveQuery;

/// The user's collections as the store has them, for menus, sheets and the collections page, and
/// their changes, written on the store's worker. The rows follow every save; a change that could not
/// be saved is told through the worker (StoreWorker::writeFailed). Main thread.
class CollectionsLibrary : public QObject
{
    Q_OBJECT

public:
    explicit CollectionsLibrary(StoreWorker& worker, QObject* parent = nullptr);

    /// Oldest first, each with its entries; none while the first read is out or the last one failed
    /// (reads() tells why).
    const std::optional<std::vector<FiledCollection>>& collections() const;

    /// The collection with that identity as last read.
    const FiledCollection* find(RecordId collection) const;

    bool isLoaded() const;

    /// The read behind collections(): whether it failed, and reading again.
    LiveQueryBase& reads() const;

    /// Whether the collection holds the app in that storefront; none while the collections are not
    /// known.
    std::optional<bool> contains(RecordId collection, std::int64_t trackId, const std::string& country) const;

    /// Files the app; a collection deleted meanwhile is told as a change not saved, naming it.
    void add(RecordId collection, const ITunesApp& app, Platform platform, const std::string& country);
    /// Takes out every entry of the app in that storefront.
    void remove(RecordId collection, std::int64_t trackId, const std::string& country);

    /// Makes a collection; `created` gets it on the main thread once it is saved.
    void create(const std::string& name, std::optional<FirstEntry> first,
                std::function<void(const AppCollection&)> created = {});
    void deleteCollection(RecordId collection);
    void deleteEntry(RecordId entry);
    /// Writes the entry's note; a note that could not be saved (its entry removed meanwhile, or the
    /// library refusing the save) is told as not saved, naming the app and its collection, and kept in
    /// unsavedNotes().
    void setNote(RecordId entry, const std::string& note);

    /// A note that could not be saved: what was told, and the note as typed.
    struct UnsavedNote
    {
        QString told;
        QString note;
    };

    /// The notes not saved since the user last dismissed them, oldest first, for the user to copy.
    const std::vector<UnsavedNote>& unsavedNotes() const { return m_unsavedNotes; }

    void dismissUnsavedNotes();

    /// Blocks until the changes asked for so far are in the store.
    void waitForWrites();

    StoreWorker& worker() { return m_worker; }

signals:
    void changed();
    void unsavedNotesChanged();
    /// An entry or a collection is about to be removed here: notes typed for it and not yet handed
    /// to the store go first, so that they are not taken for notes on an entry removed elsewhere.
    void removing();

private:
    /// The names as last read, for telling which change was not saved.
    QString collectionName(RecordId collection) const;
    QString entryName(RecordId entry) const;
    /// The name of the collection that held the entry as last read.
    QString entryCollectionName(RecordId entry) const;
    void keepUnsavedNote(UnsavedNote unsaved);

    StoreWorker& m_worker;
    LiveQuery<std::vector<FiledCollection>>* m_query;
    std::vector<UnsavedNote> m_unsavedNotes;
};

} // namespace korvane
