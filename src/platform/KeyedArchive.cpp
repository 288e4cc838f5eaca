#include "platform/KeyedArchive.h"

#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <plist/plist.h>
#include <string_view>

namespace korvane::KeyedArchive {

namespace {

constexpr std::string_view kArchiver = "NSKeyedArchiver";
constexpr std::uint64_t kVersion = 100000;
// Anything larger is not an archive this system wrote.
constexpr std::size_t kMaxBlobBytes = 64 * 1024 * 1024;

struct PlistFree
{
    void operator()(plist_t node) const { plist_free(node); }
};

using PlistPtr = std::unique_ptr<std::remove_pointer_t<plist_t>, PlistFree>;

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
        auto [it, added] = uidOf.try_emplace(value, 2 + distinct.size());
        if (added)
            distinct.push_back(value);
        plist_array_append_item(members, plist_new_uid(it->second));
    }
    plist_t array = plist_new_dict();
    plist_dict_set_item(array, "NS.objects", members);
    plist_dict_set_item(array, "$class", plist_new_uid(2 + distinct.size()));

    plist_t objects = plist_new_array();
    plist_array_append_item(objects, plist_new_string("$null"));
    plist_array_append_item(objects, array);
    for (std::int64_t value : distinct)
        plist_array_append_item(objects, plist_new_uint(static_cast<std::uint64_t>(value)));
    plist_array_append_item(objects, classDictionary());
    return objects;
}

bool isString(plist_t node, std::string_view expected)
{
    if (!node || plist_get_node_type(node) != PLIST_STRING)
        return false;
    char* text = nullptr;
    plist_get_string_val(node, &text);
    bool equal = text && expected == text;
    free(text);
    return equal;
}

/// The object a UID names, or nothing when the node is no UID or points outside the table.
plist_t resolve(plist_t objects, plist_t uidNode)
{
    if (!uidNode || plist_get_node_type(uidNode) != PLIST_UID)
        return nullptr;
    std::uint64_t uid = 0;
    plist_get_uid_val(uidNode, &uid);
    if (uid >= plist_array_get_size(objects))
        return nullptr;
    return plist_array_get_item(objects, static_cast<std::uint32_t>(uid));
}

bool isArrayClass(plist_t objects, plist_t array)
{
    plist_t cls = resolve(objects, plist_dict_get_item(array, "$class"));
    if (!cls || plist_get_node_type(cls) != PLIST_DICT)
        return false;
    plist_t name = plist_dict_get_item(cls, "$classname");
    return isString(name, "NSArray") || isString(name, "NSMutableArray");
}

std::optional<std::vector<std::int64_t>> readArray(plist_t objects, plist_t array)
{
    if (!array || plist_get_node_type(array) != PLIST_DICT || !isArrayClass(objects, array))
        return std::nullopt;
    plist_t members = plist_dict_get_item(array, "NS.objects");
    if (!members || plist_get_node_type(members) != PLIST_ARRAY)
        return std::nullopt;
    std::vector<std::int64_t> values;
    std::uint32_t count = plist_array_get_size(members);
    values.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        plist_t number = resolve(objects, plist_array_get_item(members, i));
        if (!number || plist_get_node_type(number) != PLIST_UINT)
            return std::nullopt;
        std::uint64_t raw = 0;
        plist_get_uint_val(number, &raw);
        // Eight-byte integers of a binary plist are signed.
        values.push_back(static_cast<std::int64_t>(raw));
    }
    return values;
}

} // namespace

std::vector<std::uint8_t> encodeIntegers(std::span<const std::int64_t> values)
{
    plist_t top = plist_new_dict();
    plist_dict_set_item(top, "root", plist_new_uid(1));
    PlistPtr root(plist_new_dict());
    plist_dict_set_item(root.get(), "$version", plist_new_uint(kVersion));
    plist_dict_set_item(root.get(), "$archiver", plist_new_string(std::string(kArchiver).c_str()));
    plist_dict_set_item(root.get(), "$top", top);
    plist_dict_set_item(root.get(), "$objects", objectTable(values));

    char* bytes = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(root.get(), &bytes, &length);
    std::vector<std::uint8_t> blob(bytes, bytes + length);
    plist_to_bin_free(bytes);
    return blob;
}

std::optional<std::vector<std::int64_t>> decodeIntegers(std::span<const std::uint8_t> blob)
{
    if (blob.size() < 8 || blob.size() > kMaxBlobBytes || std::memcmp(blob.data(), "bplist00", 8) != 0)
        return std::nullopt;
    plist_t parsed = nullptr;
    plist_from_bin(reinterpret_cast<const char*>(blob.data()), static_cast<std::uint32_t>(blob.size()), &parsed);
    PlistPtr root(parsed);
    if (!root || plist_get_node_type(root.get()) != PLIST_DICT)
        return std::nullopt;
    if (!isString(plist_dict_get_item(root.get(), "$archiver"), kArchiver))
        return std::nullopt;
    plist_t objects = plist_dict_get_item(root.get(), "$objects");
    plist_t top = plist_dict_get_item(root.get(), "$top");
    if (!objects || plist_get_node_type(objects) != PLIST_ARRAY || !top || plist_get_node_type(top) != PLIST_DICT)
        return std::nullopt;
    return readArray(objects, resolve(objects, plist_dict_get_item(top, "root")));
}

} // namespace korvane::KeyedArchive
