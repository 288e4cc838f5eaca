#include "platform/KeyedArchive.h"

#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <plist/plist.h>
#include <random>

namespace korvane {
namespace {

using Blob = std::vector<std::uint8_t>;

struct PlistDeleter
{
    void operator()(plist_t node) const { plist_free(node); }
};

using Plist = std::unique_ptr<std::remove_pointer_t<plist_t>, PlistDeleter>;

Plist parse(const Blob& blob)
{
    plist_t root = nullptr;
    plist_from_bin(reinterpret_cast<const char*>(blob.data()), static_cast<std::uint32_t>(blob.size()), &root);
    return Plist(root);
}

Blob serialise(plist_t root)
{
    char* bytes = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(root, &bytes, &length);
    Blob blob(bytes, bytes + length);
    plist_to_bin_free(bytes);
    return blob;
}

std::string text(plist_t node)
{
    char* value = nullptr;
    plist_get_string_val(node, &value);
    std::string result = value ? value : "";
    free(value);
    return result;
}

std::uint64_t uid(plist_t node)
{
    EXPECT_EQ(plist_get_node_type(node), PLIST_UID);
    std::uint64_t value = 0;
    plist_get_uid_val(node, &value);
    return value;
}

TEST(KeyedArchiveTest, ListsOfIntegersRoundTripInOrder)
{
    const std::vector<std::vector<std::int64_t>> lists = {
        {},
        {3, 1, 2},
        {5, 5, 5},
        {-1, 0, 1},
        {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()},
        {1234567890123, 255, 256, 65535, 65536, 4294967296},
    };
    for (const auto& list : lists) {
        SCOPED_TRACE(testing::PrintToString(list));
        EXPECT_EQ(KeyedArchive::decodeIntegers(KeyedArchive::encodeIntegers(list)), list);
    }
}

TEST(KeyedArchiveTest, WritesThePlatformsArchiveStructure)
{
    Plist root = parse(KeyedArchive::encodeIntegers(std::vector<std::int64_t>{3, 1, 3}));
    ASSERT_TRUE(root);
    EXPECT_EQ(text(plist_dict_get_item(root.get(), "$archiver")), "NSKeyedArchiver");
    std::uint64_t version = 0;
    plist_get_uint_val(plist_dict_get_item(root.get(), "$version"), &version);
    EXPECT_EQ(version, 100000u);

    plist_t objects = plist_dict_get_item(root.get(), "$objects");
    ASSERT_EQ(plist_get_node_type(objects), PLIST_ARRAY);
    EXPECT_EQ(text(plist_array_get_item(objects, 0)), "$null");
    std::uint64_t rootUid = uid(plist_dict_get_item(plist_dict_get_item(root.get(), "$top"), "root"));
    plist_t array = plist_array_get_item(objects, static_cast<std::uint32_t>(rootUid));
    plist_t members = plist_dict_get_item(array, "NS.objects");
    ASSERT_EQ(plist_array_get_size(members), 3u);
    EXPECT_EQ(uid(plist_array_get_item(members, 0)), uid(plist_array_get_item(members, 2)))
        << "equal numbers are one shared object";
    plist_t cls = plist_array_get_item(objects, static_cast<std::uint32_t>(uid(plist_dict_get_item(array, "$class"))));
    EXPECT_EQ(text(plist_dict_get_item(cls, "$classname")), "NSArray");
    EXPECT_EQ(plist_array_get_size(plist_dict_get_item(cls, "$classes")), 2u);
}

// Builds an archive by hand so that one part of it can be wrong.
Blob archive(const std::function<void(plist_t objects, plist_t array)>& spoil)
{
    plist_t cls = plist_new_dict();
    plist_dict_set_item(cls, "$classname", plist_new_string("NSArray"));
    plist_t members = plist_new_array();
    plist_array_append_item(members, plist_new_uid(2));
    plist_t array = plist_new_dict();
    plist_dict_set_item(array, "NS.objects", members);
    plist_dict_set_item(array, "$class", plist_new_uid(3));
    plist_t objects = plist_new_array();
    plist_array_append_item(objects, plist_new_string("$null"));
    plist_array_append_item(objects, array);
    plist_array_append_item(objects, plist_new_uint(7));
    plist_array_append_item(objects, cls);
    spoil(objects, array);
    plist_t top = plist_new_dict();
    plist_dict_set_item(top, "root", plist_new_uid(1));
    Plist root(plist_new_dict());
    plist_dict_set_item(root.get(), "$archiver", plist_new_string("NSKeyedArchiver"));
    plist_dict_set_item(root.get(), "$version", plist_new_uint(100000));
    plist_dict_set_item(root.get(), "$top", top);
    plist_dict_set_item(root.get(), "$objects", objects);
    return serialise(root.get());
}

TEST(KeyedArchiveTest, TheRestrictedReaderAcceptsOnlyAnArrayOfIntegers)
{
    ASSERT_EQ(KeyedArchive::decodeIntegers(archive([](plist_t, plist_t) {})), (std::vector<std::int64_t>{7}));

    const std::vector<std::pair<std::string, std::function<void(plist_t, plist_t)>>> spoiled = {
        {"a member UID past the table",
         [](plist_t, plist_t array) {
             plist_array_append_item(plist_dict_get_item(array, "NS.objects"), plist_new_uid(99));
         }},
        {"a member that is text",
         [](plist_t objects, plist_t) {
             plist_array_set_item(objects, plist_new_string("seven"), 2);
         }},
        {"a member that is a real number",
         [](plist_t objects, plist_t) {
             plist_array_set_item(objects, plist_new_real(7.5), 2);
         }},
        {"a member that is the array itself",
         [](plist_t, plist_t array) {
             plist_array_append_item(plist_dict_get_item(array, "NS.objects"), plist_new_uid(1));
         }},
        {"a member that is no UID",
         [](plist_t, plist_t array) {
             plist_array_append_item(plist_dict_get_item(array, "NS.objects"), plist_new_uint(7));
         }},
        {"a class UID past the table",
         [](plist_t, plist_t array) {
             plist_dict_set_item(array, "$class", plist_new_uid(1000));
         }},
        {"a dictionary class",
         [](plist_t objects, plist_t) {
             plist_dict_set_item(plist_array_get_item(objects, 3), "$classname", plist_new_string("NSDictionary"));
         }},
        {"no member list",
         [](plist_t, plist_t array) {
             plist_dict_remove_item(array, "NS.objects");
         }},
    };
    for (const auto& [name, spoil] : spoiled) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(KeyedArchive::decodeIntegers(archive(spoil)));
    }
}

TEST(KeyedArchiveTest, ABrokenBlobReadsAsAbsent)
{
    Blob valid = KeyedArchive::encodeIntegers(std::vector<std::int64_t>{3, 1, 2});
    EXPECT_FALSE(KeyedArchive::decodeIntegers({}));
    EXPECT_FALSE(KeyedArchive::decodeIntegers(Blob{'b', 'p', 'l', 'i', 's', 't'}));
    std::string xml = "<?xml version=\"1.0\"?><plist><array><integer>1</integer></array></plist>";
    EXPECT_FALSE(KeyedArchive::decodeIntegers(Blob(xml.begin(), xml.end())));
    for (std::size_t cut = 0; cut < valid.size(); ++cut)
        EXPECT_FALSE(KeyedArchive::decodeIntegers(Blob(valid.begin(), valid.begin() + cut))) << "cut at " << cut;

    Plist plainArray(plist_new_array());
    plist_array_append_item(plainArray.get(), plist_new_uint(1));
    EXPECT_FALSE(KeyedArchive::decodeIntegers(serialise(plainArray.get()))) << "a plist that is no archive";

    // Random damage may give another list or nothing, but never a crash.
    std::mt19937 random(20240301);
    for (int round = 0; round < 2000; ++round) {
        Blob damaged = valid;
        for (int flips = 0; flips < 3; ++flips)
            damaged[random() % damaged.size()] = static_cast<std::uint8_t>(random());
        (void)KeyedArchive::decodeIntegers(damaged);
    }
}

} // namespace
} // namespace korvane
