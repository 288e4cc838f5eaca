/*
 * Keeps edited notes visible while the stored rows beneath them are replaced. setData() puts a
 * changed note into m_pending, takePendingNotes() moves it to m_saving for the caller to store,
 * and setEntries() drops it from there once a fresh row carries the same text. noteOf() reads the
 * three places in that order, so both note roles agree on what is shown. forgetSavingNotes() is
 * the way back when a save fails.
 */
#include "views/collections/CollectionEntriesModel.h"

#include "app/ShownText.h"
#include "components/Formatters.h"
#include "views/collections/EntryRowDelegate.h"

#include <algorithm>

namespace korvane {

namespace {

// Far more of one line than the widest row holds: a row never lays out more of a note than this.
constexpr std::size_t kMostPreviewBytes = 8192;

// The note as far as a row can show it, so that a note of any length is laid out in no time.
QString notePreview(const std::string& note)
{
    const std::size_t limit = std::min(note.size(), kMostPreviewBytes);
    std::size_t end = 0;
    int breaks = 0;
    // Stops on the newline that ends the last line a row may show and leaves that newline out.
    // With a limit of four lines, a note of five one-letter lines stops at index 7 and keeps the
    // first four.
    while (end < limit && !(note[end] == '\n' && ++breaks == EntryRowDelegate::kMostNoteLines)) {
        ++end;
    }
    // A character cut in two would show as a replacement mark.
    if (end < note.size()) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character. If the first byte left out is
        // one, the cut moves back to the lead byte and drops the character whole: a cut between
        // the C3 and A9 of "é" steps back by one.
        while (end > 0 && (static_cast<unsigned char>(note[end]) & 0xC0) == 0x80) {
            --end;
        }
    }
    return QString::fromUtf8(note.data(), static_cast<qsizetype>(end));
}

} // namespace

CollectionEntriesModel::CollectionEntriesModel(ImageLoader& loader, QObject* parent)
    : RecordListModel<CollectionEntry>(parent)
    , m_artwork([this](const std::string& url) { artworkArrived(url); }, loader)
{}

QHash<int, QByteArray> CollectionEntriesModel::roleNames() const
{
    auto names = RecordListModel<CollectionEntry>::roleNames();
    names.insert(OwnedRole, QByteArrayLiteral("owned"));
    names.insert(NoteRole, QByteArrayLiteral("note"));
    names.insert(NotePreviewRole, QByteArrayLiteral("notePreview"));
    names.insert(AddedAtRole, QByteArrayLiteral("addedAt"));
    return names;
}

Qt::ItemFlags CollectionEntriesModel::flags(const QModelIndex& index) const
{
    return RecordListModel<CollectionEntry>::flags(index) | (index.isValid() ? Qt::ItemIsEditable : Qt::NoItemFlags);
}

bool CollectionEntriesModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != NoteRole || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return false;
    }
    const CollectionEntry& entry = record(index.row());
    const std::string note = value.toString().toStdString();
    // Compared with the note shown, not the stored one: with "a" stored and "ab" pending, typing
    // back to "a" must replace the pending text. Equal text ends here, so filling the editor from
    // the model doesn't count as an edit.
    if (note == noteOf(entry)) {
        return false;
    }
    m_pending[entry.id.value] = note;
    emit dataChanged(index, index, {NoteRole, NotePreviewRole, Qt::SizeHintRole});
    emit noteEdited(entry.id);
    return true;
}

void CollectionEntriesModel::setEntries(std::vector<CollectionEntry> entries)
{
    // A note handed over to be saved is shown until the store's row says the same.
    for (const CollectionEntry& entry : entries) {
        // A row read before the save still has the older text; its handed-over note stays, else
        // the row would flip back for a moment.
        if (const auto it = m_saving.find(entry.id.value); it != m_saving.end() && it->second == entry.note) {
            m_saving.erase(it);
        }
    }
    setRecords(std::move(entries));
}

void CollectionEntriesModel::setOwnedIds(std::unordered_set<std::int64_t> ids)
{
    if (ids != m_ownedIds) {
        m_ownedIds = std::move(ids);
        announceAllRows({OwnedRole});
    }
}

std::map<std::int64_t, std::string> CollectionEntriesModel::takePendingNotes()
{
    std::map<std::int64_t, std::string> taken = std::move(m_pending);
    // A moved-from map is valid but its contents are unspecified, so it is emptied by hand; a note
    // left in it would be handed over twice.
    m_pending.clear();
    for (const auto& [id, note] : taken) {
        m_saving[id] = note;
    }
    return taken;
}

void CollectionEntriesModel::forgetSavingNotes()
{
    if (!m_saving.empty()) {
        m_saving.clear();
        announceAllRows({NoteRole, NotePreviewRole, Qt::SizeHintRole});
    }
}

bool CollectionEntriesModel::sameContent(const CollectionEntry& fresh, const CollectionEntry& shown) const
{
    // Owned marks are left out, since they come from m_ownedIds and setOwnedIds() announces them
    // itself.
    return fresh.trackId == shown.trackId && fresh.country == shown.country && fresh.platformRaw == shown.platformRaw &&
           fresh.name == shown.name && fresh.sellerName == shown.sellerName && fresh.artworkUrl == shown.artworkUrl &&
           fresh.note == shown.note && fresh.addedAt == shown.addedAt;
}

QVariant CollectionEntriesModel::recordData(const CollectionEntry& entry, int, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return ShownText::lineFrom(entry.name);
    case ArtworkRole:
        return m_artwork.image(entry.artworkURL() ? entry.artworkUrl : std::nullopt);
    case OwnedRole:
        return m_ownedIds.contains(entry.trackId);
    case NoteRole:
        return QString::fromStdString(noteOf(entry));
    case NotePreviewRole:
        return notePreview(noteOf(entry));
    case AddedAtRole:
        return Formatters::namedRelativeTime(entry.addedAt);
    default:
        return {};
    }
}

const std::string& CollectionEntriesModel::noteOf(const CollectionEntry& entry) const
{
    // Typed text wins over text handed over, since the user may go on typing while the earlier
    // version is being saved.
    if (const auto it = m_pending.find(entry.id.value); it != m_pending.end()) {
        return it->second;
    }
    if (const auto it = m_saving.find(entry.id.value); it != m_saving.end()) {
        return it->second;
    }
    return entry.note;
}

std::optional<std::string> CollectionEntriesModel::rowArtworkUrl(const CollectionEntry& entry) const
{
    return entry.artworkURL() ? entry.artworkUrl : std::nullopt;
}

} // namespace korvane
