#pragma once

#include "components/ArtworkRequests.h"
#include "components/RecordListModel.h"
#include "models/CollectionEntry.h"

#include <cstdint>
#include <map>
#include <unordered_set>

namespace korvane {

/// The entries of one collection, newest first, with the owned marks and the notes as the user
/// types them: a note typed and not yet saved stays in its row when the store's rows come again.
class CollectionEntriesModel : public RecordListModel<CollectionEntry>
{
    Q_OBJECT

public:
    enum Role
    {
        OwnedRole = FirstOwnRole, ///< bool
        NoteRole,                 ///< QString, editable: the whole note, for its editor
        NotePreviewRole,          ///< QString: the note's first lines, as much as a row shows
        AddedAtRole,              ///< QString: how long ago the app was added
    };

    explicit CollectionEntriesModel(ImageLoader& loader, QObject* parent = nullptr);

    QHash<int, QByteArray> roleNames() const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    /// Replaces the entries, keeping the notes typed and not yet saved.
    void setEntries(std::vector<CollectionEntry> entries);
    /// The track ids of every owned app, in any storefront.
    void setOwnedIds(std::unordered_set<std::int64_t> ids);

    /// The notes typed since the last takePendingNotes().
    const std::map<std::int64_t, std::string>& pendingNotes() const { return m_pending; }

    /// Hands the typed notes over to be saved; the rows keep showing them.
    std::map<std::int64_t, std::string> takePendingNotes();
    /// Shows the stored notes again where notes were handed over to be saved: for when a save failed.
    void forgetSavingNotes();

signals:
    /// The user changed the note of the entry with that identity.
    void noteEdited(RecordId entry);

protected:
    bool sameContent(const CollectionEntry& fresh, const CollectionEntry& shown) const override;
    QVariant recordData(const CollectionEntry& entry, int row, int role) const override;
    std::optional<std::string> rowArtworkUrl(const CollectionEntry& entry) const override;

private:
    /// The note as shown: typed, being saved, or stored.
    const std::string& noteOf(const CollectionEntry& entry) const;

    std::unordered_set<std::int64_t> m_ownedIds;
    /// Typed notes by entry identity: not yet handed over to be saved.
    std::map<std::int64_t, std::string> m_pending;
    /// Notes handed over, shown until the store's rows carry them.
    std::map<std::int64_t, std::string> m_saving;
    mutable ArtworkRequests m_artwork;
};

} // namespace korvane
