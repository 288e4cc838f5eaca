/*
 * Turns a list of integers into a binary property list and back. Encoding builds a libplist tree
 * whose objects refer to one another by index into one table, then serialises it. Decoding walks
 * the bytes with BinaryPlistReader instead, following such indices from $top to the array and on
 * to its class and numbers. The encoder fixes the positions (the array in slot 1, numbers from
 * slot 2, the class last), while the decoder relies on the stored indices alone and gives nullopt
 * at the first mismatch.
 */
#include "platform/KeyedArchive.h"

#include "platform/BinaryPlistReader.h"

#include <map>
#include <memory>
#include <plist/plist.h>
#include <string_view>

namespace korvane::KeyedArchive {

namespace {

constexpr std::string_view kArchiver = "NSKeyedArchiver";
// Written into each archive; decodeIntegers does not look at it.
constexpr std::uint64_t kVersion = 100000;
// The writer stores a few hundred numbers at most, a few kilobytes; anything much larger is not one
// of its archives and is refused before it is read.
constexpr std::size_t kMaxBlobBytes = 1024 * 1024;

using Object = BinaryPlistReader::Object;

// Freeing a node frees its whole tree, so only the root needs an owner; a child belongs to its
// container once added and must not be freed separately.
struct PlistFree
{
    void operator()(plist_t node) const { plist_free(node); }
};

using PlistPtr = std::unique_ptr<std::remove_pointer_t<plist_t>, PlistFree>;

// The caller must attach the returned node to a tree, which then owns it. $classes runs from the
// class itself up to its base class.
plist_t classDictionary()
{
    plist_t classes = plist_new_array();
    plist_array_append_item(classes, plist_new_string("NSArray"));
    plist_array_append_item(classes, plist_new_string("NSObject"));
    plist_t dict = plist_new_dict();
    plist_dict_set_item(dict, "$classname", plist_new_string("NSArray"));
    plist_dict_set_item(dict, "$classes", classes);
    return dict;
}

/// The object table: "$null", the array, each distinct number once (the archiver shares equal
/// objects), then the array's class.
plist_t objectTable(std::span<const std::int64_t> values)
{
    std::map<std::int64_t, std::uint64_t> uidOf;
    std::vector<std::int64_t> distinct;
    plist_t members = plist_new_array();
    for (std::int64_t value : values) {
        // Slots 0 and 1 are taken by "$null" and the array, so numbers start at 2. For 5, 9, 5 the
        // members are UIDs 2, 3, 2 and the table holds 5 and 9 once each.
        auto [it, added] = uidOf.try_emplace(value, 2 + distinct.size());
        if (added) {
            distinct.push_back(value);
        }
        plist_array_append_item(members, plist_new_uid(it->second));
    }
    plist_t array = plist_new_dict();
    plist_dict_set_item(array, "NS.objects", members);
    // The class follows the last distinct number: UID 4 after two of them, UID 2 for an empty
    // list. This must match the order of the appends below.
    plist_dict_set_item(array, "$class", plist_new_uid(2 + distinct.size()));

    plist_t objects = plist_new_array();
    plist_array_append_item(objects, plist_new_string("$null"));
    plist_array_append_item(objects, array);
    for (std::int64_t value : distinct) {
        plist_array_append_item(objects, plist_new_uint(static_cast<std::uint64_t>(value)));
    }
    plist_array_append_item(objects, classDictionary());
    return objects;
}

/// The numbers of the archived array: the root must be an NSArray (or NSMutableArray) whose members
/// are all integers of the object table. Each step looks at one object, so time grows with the blob.
std::optional<std::vector<std::int64_t>> readArray(const BinaryPlistReader& plist, std::span<const Object> table,
                                                   Object array)
{
    // Follows a UID to its table entry. A missing value, one that is not a UID and an index past
    // the table all give nullopt, so lookups can be passed in unchecked.
    const auto resolve = [&](std::optional<Object> uidObject) -> std::optional<Object> {
        const auto uid = uidObject ? plist.uid(*uidObject) : std::nullopt;
        if (!uid || *uid >= table.size()) {
            return std::nullopt;
        }
        return table[static_cast<std::size_t>(*uid)];
    };
    const auto cls = resolve(plist.dictionaryValue(array, "$class"));
    const auto name = cls ? plist.dictionaryValue(*cls, "$classname") : std::nullopt;
    if (!name || !(plist.isText(*name, "NSArray") || plist.isText(*name, "NSMutableArray"))) {
        return std::nullopt;
    }
    const auto memberList = plist.dictionaryValue(array, "NS.objects");
    const auto members = memberList ? plist.arrayMembers(*memberList) : std::nullopt;
    if (!members) {
        return std::nullopt;
    }
    std::vector<std::int64_t> values;
    values.reserve(members->size());
    // Shared entries are resolved again for each member, so duplicates and order come back as they
    // were. One bad member rejects the whole list.
    for (Object member : *members) {
        const auto number = resolve(member);
        const auto value = number ? plist.integer(*number) : std::nullopt;
        if (!value) {
            return std::nullopt;
        }
        values.push_back(*value);
    }
    return values;
}

} // namespace

std::vector<std::uint8_t> encodeIntegers(std::span<const std::int64_t> values)
{
    plist_t top = plist_new_dict();
    // Must name the slot where objectTable puts the array.
    plist_dict_set_item(top, "root", plist_new_uid(1));
    PlistPtr root(plist_new_dict());
    plist_dict_set_item(root.get(), "$version", plist_new_uint(kVersion));
    plist_dict_set_item(root.get(), "$archiver", plist_new_string(std::string(kArchiver).c_str()));
    plist_dict_set_item(root.get(), "$top", top);
    plist_dict_set_item(root.get(), "$objects", objectTable(values));

    char* bytes = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(root.get(), &bytes, &length);
    // Copied because the buffer is libplist's and has to go back through its own free function.
    std::vector<std::uint8_t> blob(bytes, bytes + length);
    plist_to_bin_free(bytes);
    return blob;
}

std::optional<std::vector<std::int64_t>> decodeIntegers(std::span<const std::uint8_t> blob)
{
    if (blob.size() > kMaxBlobBytes) {
        return std::nullopt;
    }
    const auto plist = BinaryPlistReader::open(blob);
    const auto archiver = plist ? plist->dictionaryValue(plist->top(), "$archiver") : std::nullopt;
    if (!archiver || !plist->isText(*archiver, kArchiver)) {
        return std::nullopt;
    }
    const auto objects = plist->dictionaryValue(plist->top(), "$objects");
    const auto table = objects ? plist->arrayMembers(*objects) : std::nullopt;
    const auto top = plist->dictionaryValue(plist->top(), "$top");
    const auto rootUid = top ? plist->dictionaryValue(*top, "root") : std::nullopt;
    const auto root = rootUid ? plist->uid(*rootUid) : std::nullopt;
    // One test covers every lookup above, since a missing step passes nullopt on. With five
    // objects the last valid root is 4.
    if (!table || !root || *root >= table->size()) {
        return std::nullopt;
    }
    return readArray(*plist, *table, (*table)[static_cast<std::size_t>(*root)]);
}

} // namespace korvane::KeyedArchive
