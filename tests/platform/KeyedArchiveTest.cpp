/*
 * Checks how lists of integers are written to and read from a keyed archive, a binary property
 * list whose objects refer to one another by UID. Good output is inspected through libplist. Bad
 * input comes from two builders: one assembles an archive as a libplist tree and lets a callback
 * spoil one part, the other lays down the bytes itself for content a library would not produce.
 * Both build an archive of the list {7} and first prove that it reads, so a refusal can be put
 * down to the one thing changed.
 */
#include "platform/KeyedArchive.h"

#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <plist/plist.h>
#include <random>

namespace korvane {
namespace {

using Blob = std::vector<std::uint8_t>;

// Releases a whole tree, since plist_free takes the children with the node. Only a root may
// therefore be held this way; the nodes got by looking into a dictionary or an array still belong
// to their parent.
struct PlistDeleter
{
    void operator()(plist_t node) const { plist_free(node); }
};

using Plist = std::unique_ptr<std::remove_pointer_t<plist_t>, PlistDeleter>;

// The root stays null when libplist cannot read the blob, and a null pointer is never handed to
// the deleter, so callers test the result before they look inside.
Plist parse(const Blob& blob)
{
    plist_t root = nullptr;
    plist_from_bin(reinterpret_cast<const char*>(blob.data()), static_cast<std::uint32_t>(blob.size()), &root);
    return Plist(root);
}

// Copies the bytes out of the buffer libplist allocated, then gives that buffer back through the
// library's own release call. The tree stays with the caller.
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
    // The pointer stays null if the library yields no string, as for a missing key. The empty
    // result then fails the caller's comparison instead of crashing the test.
    std::string result = value ? value : "";
    free(value);
    return result;
}

std::uint64_t uid(plist_t node)
{
    // EXPECT rather than ASSERT, because a fatal assertion can only return from a void function.
    // After a wrong type the failure is recorded and the test goes on with 0.
    EXPECT_EQ(plist_get_node_type(node), PLIST_UID);
    std::uint64_t value = 0;
    plist_get_uid_val(node, &value);
    return value;
}

TEST(KeyedArchiveTest, ListsOfIntegersRoundTripInOrder)
{
    // Beside the empty list, order, repeats and signs, the values sit at the borders of integer
    // widths: 255 and 256 around one byte, 65535 and 65536 around two, and 4294967296 (2 to the
    // 32nd) just past four.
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
    // The number 3 stands at positions 0 and 2, so that the sharing of equal numbers can be seen
    // below.
    Plist root = parse(KeyedArchive::encodeIntegers(std::vector<std::int64_t>{3, 1, 3}));
    ASSERT_TRUE(root);
    EXPECT_EQ(text(plist_dict_get_item(root.get(), "$archiver")), "NSKeyedArchiver");
    std::uint64_t version = 0;
    plist_get_uint_val(plist_dict_get_item(root.get(), "$version"), &version);
    EXPECT_EQ(version, 100000u);

    plist_t objects = plist_dict_get_item(root.get(), "$objects");
    ASSERT_EQ(plist_get_node_type(objects), PLIST_ARRAY);
    EXPECT_EQ(text(plist_array_get_item(objects, 0)), "$null");
    // A UID is an index into $objects. The path runs from $top to the UID under "root", from there
    // to the array object in the table, and through its own UIDs to the members and the class.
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
    // The table built here is 0 "$null", 1 the array, 2 the number 7, 3 the class. The UIDs 1, 2
    // and 3 below are these positions, so the order of the appends must not change.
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
    // Runs once the table is complete, so a callback can reach the number at index 2 and the class
    // at index 3. The array is already in the table, and changes made through its pointer show up
    // there.
    spoil(objects, array);
    plist_t top = plist_new_dict();
    plist_dict_set_item(top, "root", plist_new_uid(1));
    // Setting or appending an item hands it to its parent, so this one owner frees the entire
    // tree, including whatever the callback put in.
    Plist root(plist_new_dict());
    plist_dict_set_item(root.get(), "$archiver", plist_new_string("NSKeyedArchiver"));
    plist_dict_set_item(root.get(), "$version", plist_new_uint(100000));
    plist_dict_set_item(root.get(), "$top", top);
    plist_dict_set_item(root.get(), "$objects", objects);
    return serialise(root.get());
}

TEST(KeyedArchiveTest, TheRestrictedReaderAcceptsOnlyAnArrayOfIntegers)
{
    // The unspoiled archive has to read first. Without this, a mistake in the builder would make
    // all the refusals below pass for the wrong reason.
    ASSERT_EQ(KeyedArchive::decodeIntegers(archive([](plist_t, plist_t) {})), (std::vector<std::int64_t>{7}));

    const std::vector<std::pair<std::string, std::function<void(plist_t, plist_t)>>> spoiled = {
        {"a member UID past the table",
         [](plist_t, plist_t array) {
             // The list becomes {2, 99} while the table ends at 3. The good member 7 must not be
             // returned alone: one bad member refuses the whole list.
             plist_array_append_item(plist_dict_get_item(array, "NS.objects"), plist_new_uid(99));
         }},
        {"a member that is text",
         [](plist_t objects, plist_t) {
             plist_array_set_item(objects, plist_new_string("seven"), 2);
         }},
        {"a member that is a real number",
         [](plist_t objects, plist_t) {
             // A real number must not be cut down to 7.
             plist_array_set_item(objects, plist_new_real(7.5), 2);
         }},
        {"a member that is the array itself",
         [](plist_t, plist_t array) {
             // UID 1 is the array that holds the list, so a reader that followed members into
             // arrays would go round in a circle.
             plist_array_append_item(plist_dict_get_item(array, "NS.objects"), plist_new_uid(1));
         }},
        {"a member that is no UID",
         [](plist_t, plist_t array) {
             // The value 7 stands directly in the list instead of a reference to it.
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
             // A missing list has to read as absent, not as an empty list.
             plist_dict_remove_item(array, "NS.objects");
         }},
    };
    for (const auto& [name, spoil] : spoiled) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(KeyedArchive::decodeIntegers(archive(spoil)));
    }
}

// Writes a binary plist object by object, so that a test can store what no library would write:
// strings holding U+0000, deep nesting, huge counts.
class HandWrittenPlist
{
public:
    using Object = std::uint64_t;

    // The returned number is the object's position, which is what references in other objects and
    // the offset table use. Objects are never moved or removed, so it stays valid.
    Object add(Blob bytes)
    {
        m_objects.push_back(std::move(bytes));
        return m_objects.size() - 1;
    }

    Object ascii(std::string_view text) { return add(counted(0x50, text.size(), Blob(text.begin(), text.end()))); }

    Object utf16(std::u16string_view text)
    {
        Blob units;
        // Units are stored high byte first. The count handed on is in units, not bytes: "NSArray"
        // has count 7 and 14 bytes of payload.
        for (char16_t unit : text) {
            units.push_back(static_cast<std::uint8_t>(unit >> 8));
            units.push_back(static_cast<std::uint8_t>(unit));
        }
        return add(counted(0x60, text.size(), units));
    }

    // Fills an object reserved earlier with empty bytes, which lets a container have its number
    // before its members exist. An unknown number throws.
    void set(Object object, Blob bytes) { m_objects.at(object) = std::move(bytes); }

    Object integer(std::uint8_t value) { return add({0x10, value}); }

    Object uid(std::uint8_t value) { return add({0x80, value}); }

    /// Members given by object number; the object numbers of later objects may be used.
    Blob arrayBytes(const std::vector<Object>& members) const
    {
        return counted(0xA0, members.size(), references(members));
    }

    Object array(const std::vector<Object>& members) { return add(arrayBytes(members)); }

    Blob dictionaryBytes(const std::vector<std::pair<Object, Object>>& members) const
    {
        // The format stores all keys first and then all values, so {{1, 2}, {3, 4}} is written as
        // 1 3 2 4. The count is that of the pairs, 2 here, not of the four references.
        std::vector<Object> all;
        for (const auto& member : members) {
            all.push_back(member.first);
        }
        for (const auto& member : members) {
            all.push_back(member.second);
        }
        return counted(0xD0, members.size(), references(all));
    }

    Object dictionary(const std::vector<std::pair<Object, Object>>& members) { return add(dictionaryBytes(members)); }

    // Joins the header, the objects, the table of their offsets and the trailer. The objects must
    // be complete by now, as their sizes decide the offsets.
    Blob bytes(Object top) const
    {
        Blob out = {'b', 'p', 'l', 'i', 's', 't', '0', '0'};
        std::vector<std::uint64_t> offsets;
        for (const Blob& object : m_objects) {
            offsets.push_back(out.size());
            out.insert(out.end(), object.begin(), object.end());
        }
        const std::uint64_t table = out.size();
        for (std::uint64_t offset : offsets) {
            // The width of 4 must agree with the offset width written in the trailer below.
            append(out, offset, 4);
        }
        // The trailer is 32 bytes: six zeros, the two widths, then object count, top object and
        // table position at eight bytes each.
        out.insert(out.end(), 6, 0);
        out.push_back(4);
        out.push_back(static_cast<std::uint8_t>(m_referenceSize));
        append(out, m_objects.size(), 8);
        append(out, top, 8);
        append(out, table, 8);
        return out;
    }

    /// Reference width in bytes; set it before adding containers.
    void setReferenceSize(std::size_t size) { m_referenceSize = size; }

private:
    // Writes the low bytes of the value, highest first: 258 with width 4 gives 00 00 01 02. Bits
    // beyond the width are dropped, so the caller picks one that is large enough.
    static void append(Blob& out, std::uint64_t value, std::size_t width)
    {
        for (std::size_t i = width; i-- > 0;) {
            out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        }
    }

    // Counts up to 14 fit in the low half of the marker, so seven ASCII characters start with
    // 0x57. The value 15 there says that an integer with the real count follows:
    // "NSKeyedArchiver", 15 characters long, starts with 0x5F 0x13 and eight bytes of count.
    static Blob counted(std::uint8_t marker, std::uint64_t count, const Blob& payload)
    {
        Blob out;
        if (count < 15) {
            out.push_back(static_cast<std::uint8_t>(marker | count));
        } else {
            out = {static_cast<std::uint8_t>(marker | 0x0F), 0x13};
            append(out, count, 8);
        }
        out.insert(out.end(), payload.begin(), payload.end());
        return out;
    }

    // With a width of one byte the object numbers must stay below 256.
    Blob references(const std::vector<Object>& objects) const
    {
        Blob out;
        for (Object object : objects) {
            append(out, object, m_referenceSize);
        }
        return out;
    }

    std::vector<Blob> m_objects;
    // Used when a container's bytes are made and again in the trailer. A change in between would
    // leave containers that the trailer describes wrongly.
    std::size_t m_referenceSize = 1;
};

using Members = std::vector<std::pair<HandWrittenPlist::Object, HandWrittenPlist::Object>>;
using TextWriter = std::function<HandWrittenPlist::Object(HandWrittenPlist&)>;

// The archive of {7}, written by hand with the given $archiver and class name texts; `more` may add
// members to the root dictionary.
Blob handWrittenArchive(const TextWriter& archiver, const TextWriter& className,
                        const std::function<void(HandWrittenPlist&, Members&)>& more = nullptr,
                        std::size_t referenceSize = 1)
{
    HandWrittenPlist plist;
    plist.setReferenceSize(referenceSize);
    // The root, the array and the class are reserved empty here and filled in later, when the
    // numbers of their members are known. Object numbers differ from UIDs: the number 7 is object
    // 3 of the file but has UID 2, its position in $objects.
    const auto root = plist.add({});
    const auto null = plist.ascii("$null");
    const auto array = plist.add({});
    const auto seven = plist.integer(7);
    const auto cls = plist.add({});
    // UIDs count in the object table: "$null", the array, the number, the class.
    plist.set(array, plist.dictionaryBytes({{plist.ascii("NS.objects"), plist.array({plist.uid(2)})},
                                            {plist.ascii("$class"), plist.uid(3)}}));
    plist.set(cls, plist.dictionaryBytes({{plist.ascii("$classname"), className(plist)}}));
    // The order matters to callbacks that replace a value by index: $objects is at 1 and $top at
    // 2.
    Members members = {{plist.ascii("$archiver"), archiver(plist)},
                       {plist.ascii("$objects"), plist.array({null, array, seven, cls})},
                       {plist.ascii("$top"), plist.dictionary({{plist.ascii("root"), plist.uid(1)}})}};
    if (more) {
        more(plist, members);
    }
    // The root is filled last so that it includes what the callback added.
    plist.set(root, plist.dictionaryBytes(members));
    return plist.bytes(root);
}

// The writer keeps its own copy of the text, because it runs later, when the archive is being
// built.
TextWriter ascii(std::string text)
{
    return [text](HandWrittenPlist& plist) {
        return plist.ascii(text);
    };
}

TextWriter utf16(std::u16string text)
{
    return [text](HandWrittenPlist& plist) {
        return plist.utf16(text);
    };
}

TEST(KeyedArchiveTest, TextsAreComparedByLengthAndContent)
{
    struct Row
    {
        std::string name;
        TextWriter archiver;
        TextWriter className;
        bool reads;
    };

    // The explicit lengths keep the U+0000 in the text, where a plain literal would end:
    // "NSKeyed", the zero and "Archiver" make 16 units. A reader that compared up to the first
    // zero would accept several of these names. The UTF-16 row also shows that NSMutableArray is
    // accepted.
    const std::vector<Row> rows = {
        {"plain texts", ascii("NSKeyedArchiver"), ascii("NSArray"), true},
        {"texts in UTF-16", utf16(u"NSKeyedArchiver"), utf16(u"NSMutableArray"), true},
        {"an archiver name holding U+0000", utf16(std::u16string(u"NSKeyedArchiver\0", 16)), ascii("NSArray"), false},
        {"an archiver name cut at U+0000", utf16(std::u16string(u"NSKeyed\0Archiver", 16)), ascii("NSArray"), false},
        {"a class name holding U+0000", ascii("NSKeyedArchiver"), utf16(std::u16string(u"NSArray\0", 8)), false},
        {"a class name holding a zero byte", ascii("NSKeyedArchiver"), ascii(std::string("NSArray\0x", 9)), false},
        {"a longer archiver name", ascii("NSKeyedArchiverX"), ascii("NSArray"), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto decoded = KeyedArchive::decodeIntegers(handWrittenArchive(row.archiver, row.className));
        EXPECT_EQ(decoded, row.reads ? std::optional(std::vector<std::int64_t>{7}) : std::nullopt);
    }
}

TEST(KeyedArchiveTest, HostileSizesAndNestingReadAsAbsentWithoutRecursion)
{
    // Deep nesting anywhere in the archive, even where the reader never looks.
    const auto nested = handWrittenArchive(
        ascii("NSKeyedArchiver"), ascii("NSArray"),
        [](HandWrittenPlist& plist, Members& members) {
            // The numbers below assume that nothing else is added until the chain is closed: the
            // array at first + level refers to first + level + 1, and the empty array added last
            // gets the number first + 100000. The key "deep" is therefore added afterwards.
            const auto first = plist.add({});
            // This many objects need references wider than two bytes, hence the reference size of
            // 4. At about nine bytes a level, five for the array and four for its offset, the blob
            // is some 900 kB, less than the padding refused further down.
            constexpr int kDepth = 100'000;
            for (int level = 1; level < kDepth; ++level) {
                plist.array({first + level + 1});
            }
            plist.set(first, plist.arrayBytes({first + 1}));
            plist.array({});
            members.emplace_back(plist.ascii("deep"), first);
        },
        4);
    EXPECT_EQ(KeyedArchive::decodeIntegers(nested), (std::vector<std::int64_t>{7}));

    // Counts that claim more than the blob holds, in each object the reader looks at.
    const Blob hugeCount = {0x13, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    // Builds an object that ends right after its count, the largest signed 64-bit number. A bounds
    // check that added an offset to it in signed arithmetic would overflow.
    const auto claiming = [&](std::uint8_t marker) {
        Blob object = {marker};
        object.insert(object.end(), hugeCount.begin(), hugeCount.end());
        return object;
    };
    const std::vector<std::pair<std::string, Blob>> huge = {
        {"class name", handWrittenArchive(ascii("NSKeyedArchiver"),
                                          [&](HandWrittenPlist& plist) { return plist.add(claiming(0x5F)); })},
        {"class name in UTF-16",
         handWrittenArchive(ascii("NSKeyedArchiver"),
                            [&](HandWrittenPlist& plist) { return plist.add(claiming(0x6F)); })},
        {"object table", handWrittenArchive(ascii("NSKeyedArchiver"), ascii("NSArray"),
                                            [&](HandWrittenPlist& plist, Members& members) {
                                                members[1].second = plist.add(claiming(0xAF));
                                            })},
        {"top dictionary", handWrittenArchive(ascii("NSKeyedArchiver"), ascii("NSArray"),
                                              [&](HandWrittenPlist& plist, Members& members) {
                                                  members[2].second = plist.add(claiming(0xDF));
                                              })},
    };
    for (const auto& [name, blob] : huge) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(KeyedArchive::decodeIntegers(blob));
    }

    // A blob far larger than the writer ever stores is refused before it is read, however valid.
    const auto padded =
        handWrittenArchive(ascii("NSKeyedArchiver"), ascii("NSArray"), [](HandWrittenPlist& plist, Members& members) {
            // A valid data object: its count, 0x00100000, is exactly the 1024 * 1024 bytes
            // appended next. Only the size of the blob can be the reason for the refusal.
            Blob data = {0x4F, 0x12, 0x00, 0x10, 0x00, 0x00};
            data.resize(data.size() + 1024 * 1024);
            members.emplace_back(plist.ascii("padding"), plist.add(data));
        });
    EXPECT_FALSE(KeyedArchive::decodeIntegers(padded));
}

TEST(KeyedArchiveTest, ABrokenBlobReadsAsAbsent)
{
    Blob valid = KeyedArchive::encodeIntegers(std::vector<std::int64_t>{3, 1, 2});
    EXPECT_FALSE(KeyedArchive::decodeIntegers({}));
    EXPECT_FALSE(KeyedArchive::decodeIntegers(Blob{'b', 'p', 'l', 'i', 's', 't'}));
    std::string xml = "<?xml version=\"1.0\"?><plist><array><integer>1</integer></array></plist>";
    EXPECT_FALSE(KeyedArchive::decodeIntegers(Blob(xml.begin(), xml.end())));
    // Covers each proper prefix. The trailer is found from the end of the blob, so even one
    // missing byte makes a reader take other bytes for it.
    for (std::size_t cut = 0; cut < valid.size(); ++cut) {
        EXPECT_FALSE(KeyedArchive::decodeIntegers(Blob(valid.begin(), valid.begin() + cut))) << "cut at " << cut;
    }

    Plist plainArray(plist_new_array());
    plist_array_append_item(plainArray.get(), plist_new_uint(1));
    EXPECT_FALSE(KeyedArchive::decodeIntegers(serialise(plainArray.get()))) << "a plist that is no archive";

    // Random damage may give another list or nothing, but never a crash.
    std::mt19937 random(20240301);
    // The generator starts from a fixed seed, so a crash comes back in the next run. Each round
    // damages a fresh copy in up to three places, as positions may repeat.
    for (int round = 0; round < 2000; ++round) {
        Blob damaged = valid;
        for (int flips = 0; flips < 3; ++flips) {
            damaged[random() % damaged.size()] = static_cast<std::uint8_t>(random());
        }
        (void)KeyedArchive::decodeIntegers(damaged);
    }
}

} // namespace
} // namespace korvane
