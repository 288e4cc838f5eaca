/*
 * Reads the user's app collections from the local database and lists them all, or those whose name
 * contains a given text. Collections and members are read in two separate queries and joined in
 * memory by the collection's key. Members are shown only when a name was given; otherwise each
 * collection tells just its count. The database is closed before the answer is built, so
 * everything after that works on copied values.
 */
#include "cli/CLICollection.h"

#include "cli/CLIError.h"
#include "cli/CLIFormat.h"
#include "cli/CLIJson.h"
#include "cli/CLIListPayload.h"
#include "cli/CLILocalStore.h"
#include "cli/CLIOptions.h"
#include "models/UnicodeText.h"
#include "models/UserLocale.h"

namespace korvane {

namespace {

// The readers fetch columns by position, so a change to the order here must be matched in their
// index arguments. NOCASE folds only the ASCII letters when sorting.
constexpr std::string_view kCollectionsQuery = "SELECT Z_PK, ZNAME, ZSYMBOLNAME, ZCREATEDAT FROM ZAPPCOLLECTION\n"
                                               "ORDER BY ZNAME COLLATE NOCASE";
// The newest additions come first, and the later grouping keeps that order within each collection.
constexpr std::string_view kMembersQuery = "SELECT ZCOLLECTION, ZTRACKID, ZNAME, ZSELLERNAME, ZCOUNTRY, ZPLATFORMRAW, "
                                           "ZNOTE, ZADDEDAT\n"
                                           "FROM ZCOLLECTIONENTRY ORDER BY ZADDEDAT DESC";

// Keeps the database key beside the collection for the join; the key never reaches the answer.
struct CollectionRow
{
    std::int64_t key = 0;
    CLICollection collection;
};

struct MemberRow
{
    std::int64_t collectionKey = 0;
    CLICollectionEntry entry;
};

std::vector<CollectionRow> readCollections(const CLILocalStore& store)
{
    auto statement = store.prepare(kCollectionsQuery);
    std::vector<CollectionRow> rows;
    while (statement.step()) {
        const auto key = statement.integer(0);
        auto name = statement.text(1);
        // A row without a key or a name is skipped, so it does not count towards the total either.
        if (!key || !name) {
            continue;
        }
        CollectionRow row{*key, {}};
        row.collection.name = std::move(*name);
        row.collection.symbol = statement.text(2);
        row.collection.createdAt = CLICommands::timestampText(statement.date(3));
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<MemberRow> readMembers(const CLILocalStore& store)
{
    auto statement = store.prepare(kMembersQuery);
    std::vector<MemberRow> rows;
    while (statement.step()) {
        const auto key = statement.integer(0);
        const auto trackId = statement.integer(1);
        auto name = statement.text(2);
        // The key, track id and name are required; the other columns may be null and stay empty.
        if (!key || !trackId || !name) {
            continue;
        }
        MemberRow row{*key, {}};
        row.entry.trackId = *trackId;
        row.entry.name = std::move(*name);
        row.entry.seller = statement.text(3);
        row.entry.country = statement.text(4);
        row.entry.platform = statement.text(5);
        row.entry.note = statement.text(6);
        // An empty note is treated as no note, so that the answer does not carry a blank one.
        if (row.entry.note && row.entry.note->empty()) {
            row.entry.note.reset();
        }
        row.entry.addedAt = CLICommands::timestampText(statement.date(7));
        rows.push_back(std::move(row));
    }
    return rows;
}

// Joins members to their collections and keeps those that match. The rows are taken by value so
// that their collections can be moved out, while members are copied. A collection without members
// stays in the list with a count of 0.
std::vector<CLICollection> listed(std::vector<CollectionRow> rows, const std::vector<MemberRow>& members,
                                  const std::optional<std::string>& wanted)
{
    std::vector<CLICollection> collections;
    for (auto& row : rows) {
        // The name matches by containing the text, so "writ" finds both "Writing" and
        // "Ghostwriting".
        if (wanted && !UserLocale::containsIgnoringCase(row.collection.name, *wanted)) {
            continue;
        }
        std::vector<CLICollectionEntry> apps;
        for (const auto& member : members) {
            if (member.collectionKey == row.key) {
                apps.push_back(member.entry);
            }
        }
        row.collection.count = static_cast<std::int64_t>(apps.size());
        // The count is always set, but the apps only for a named request; leaving them unset tells
        // "not listed" apart from an empty collection.
        if (wanted) {
            row.collection.apps = std::move(apps);
        }
        collections.push_back(std::move(row.collection));
    }
    return collections;
}

std::string memberLine(const CLICollectionEntry& entry)
{
    using namespace CLICommands;
    std::string line = "  " + padCell(std::to_string(entry.trackId), 12) + truncatedLine(entry.name, 34, 33);
    // A note may hold several lines; each member keeps one.
    const std::string note = entry.note ? terminalLine(*entry.note) : std::string();
    // The test comes after terminalLine, so a note it reduces to nothing leaves no dangling dash.
    if (!note.empty()) {
        line += "  \xE2\x80\x94 " + note;
    }
    return line;
}

} // namespace

nlohmann::json CLICollectionEntry::toJson() const
{
    nlohmann::json object = {{"trackId", trackId}, {"name", name}};
    using CLICommands::setIfPresent;
    setIfPresent(object, "seller", seller);
    setIfPresent(object, "country", country);
    setIfPresent(object, "platform", platform);
    setIfPresent(object, "note", note);
    setIfPresent(object, "addedAt", addedAt);
    return object;
}

nlohmann::json CLICollection::toJson() const
{
    nlohmann::json object = {{"name", name}, {"count", count}};
    CLICommands::setIfPresent(object, "symbol", symbol);
    CLICommands::setIfPresent(object, "createdAt", createdAt);
    // A listed collection without members writes an empty array, while a plain listing has no
    // "apps" key at all.
    if (apps) {
        object["apps"] = CLICommands::jsonArray(*apps);
    }
    return object;
}

namespace CLICommands {

// Removes line breaks from both ends and nothing else, so the indent of a first line survives.
// Each loop ends when lineBreakLength reports 0 at its end of the text.
std::string trimmedLineBreaks(std::string_view text)
{
    while (const std::size_t length = UnicodeText::lineBreakLength(text, false)) {
        text.remove_prefix(length);
    }
    while (const std::size_t length = UnicodeText::lineBreakLength(text, true)) {
        text.remove_suffix(length);
    }
    return std::string(text);
}

std::string collectionsText(const std::vector<CLICollection>& collections)
{
    if (collections.empty()) {
        return "No collections yet.";
    }
    std::vector<std::string> lines;
    for (const auto& collection : collections) {
        lines.push_back(terminalLine(collection.name) + "  (" + std::to_string(collection.count) + " app" +
                        (collection.count == 1 ? "" : "s") + ")");
        if (collection.apps) {
            for (const auto& entry : *collection.apps) {
                lines.push_back(memberLine(entry));
            }
            // This blank line separates one member list from the next collection; the one after
            // the last list is trimmed below.
            lines.emplace_back();
        }
    }
    return trimmedLineBreaks(joined(lines));
}

CLIResult collections(CLIContext&, const std::vector<std::string>& arguments)
{
    const auto parsed = Options::parse(arguments);
    if (parsed.positional.size() > 1) {
        throw CLIError(CLIError::Code::validation, "collections takes one collection name at most.",
                       {"korvane collections \"Writing\" --json"});
    }
    const auto wanted = parsed.positional.empty() ? std::nullopt : std::optional(parsed.positional.front());
    CLILocalStore store = CLILocalStore::open();
    auto rows = readCollections(store);
    const auto members = readMembers(store);
    // The rows hold their own copies and each statement ended with its reader, so nothing needs
    // the store any more.
    store.close();
    // The total has to be taken before the rows are moved away. With 5 collections of which 2
    // match, the answer has count 2 and total 5.
    const auto total = static_cast<std::int64_t>(rows.size());
    auto listedCollections = listed(std::move(rows), members, wanted);
    // Only a given name that matches nothing is an error. Having no collections at all is an
    // ordinary answer with exit code 1.
    if (wanted && listedCollections.empty()) {
        throw CLIError(CLIError::Code::notFound, "No collection matching '" + *wanted + "'.",
                       {"korvane collections --json lists them all"});
    }
    CLIListPayload<CLICollection> payload;
    payload.count = static_cast<std::int64_t>(listedCollections.size());
    payload.total = total;
    payload.items = std::move(listedCollections);
    const std::string text = parsed.options.json ? jsonOutput(payload) : collectionsText(payload.items);
    return {text, payload.count == 0 ? 1 : 0};
}

} // namespace CLICommands

} // namespace korvane
