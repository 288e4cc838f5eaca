/*
 * Checks how installed apps are found in a folder, read from their Info.plist and measured on
 * disk. The tests build bundles, links and damaged files under a temporary root, run the scanner
 * over them and compare what it returns or names as unreadable. Small builders at the top write
 * binary and XML property lists byte by byte, for shapes that a normal plist writer would not
 * produce. The folder choice is tested with a fake chooser and a settings file of its own.
 */
#include "services/InstalledAppScanner.h"

#include "platform/SettingsKeys.h"
#include "platform/UserDefaults.h"
#include "support/BundleFixtures.h"
#include "support/LocaleGuard.h"
#include "support/TempXdg.h"

#include <fstream>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace korvane {
namespace {

namespace fs = std::filesystem;
using test::makeBundle;
using test::PlistEntries;
using test::PlistFormat;
namespace Scanner = InstalledAppScanner;

// A binary property list of the given objects (their bytes as written, references 4 bytes wide),
// the first one at the top.
std::string binaryPlist(const std::vector<std::string>& objects)
{
    // Writes the highest byte first, as binary property lists store their numbers: the value 258
    // in 4 bytes becomes 00 00 01 02.
    const auto bigEndian = [](std::uint64_t value, int width) {
        std::string bytes;
        for (int shift = (width - 1) * 8; shift >= 0; shift -= 8) {
            bytes += static_cast<char>((value >> shift) & 0xFF);
        }
        return bytes;
    };
    std::string out = "bplist00";
    std::string table;
    for (const auto& object : objects) {
        // The offset is taken before the object is appended, so it points at the object's first
        // byte; the first one is 8, just past the header.
        table += bigEndian(out.size(), 4);
        out += object;
    }
    const auto tableOffset = out.size();
    // The trailer is 32 bytes: six zero bytes, the width of an offset (4), the width of a
    // reference (4), then three 8-byte numbers for the object count, the top object's index and
    // the start of the offset table. Both widths must match what bigEndian and reference write, or
    // the reader would look in the wrong places.
    out += table + std::string(6, '\0') + '\x04' + '\x04';
    return out + bigEndian(objects.size(), 8) + bigEndian(0, 8) + bigEndian(tableOffset, 8);
}

std::string reference(std::uint64_t object)
{
    // Four bytes, highest first, to match the reference width declared in the trailer; object 1
    // becomes 00 00 00 01.
    return {static_cast<char>(object >> 24), static_cast<char>(object >> 16), static_cast<char>(object >> 8),
            static_cast<char>(object)};
}

/// Arrays nested `depth` deep; each holds the next one `width` times.
std::string nestedBinaryArrays(std::uint64_t depth, int width)
{
    std::vector<std::string> objects;
    // Writing level + 1 < depth instead of subtracting from depth keeps a depth of 0 from wrapping
    // around; 0 and 1 both give just the empty array below.
    for (std::uint64_t level = 0; level + 1 < depth; ++level) {
        // The high half of the marker byte says array and the low half holds the count, so width
        // has to stay below 15; 15 announces a separate length.
        std::string array(1, static_cast<char>(0xA0 | width));
        for (int i = 0; i < width; ++i) {
            // Each reference of one array names the same next object. The file grows by one object
            // per level while the expanded tree multiplies: depth 40 and width 2 take 40 objects
            // but unfold to 2 to the power of 39 innermost arrays.
            array += reference(level + 1);
        }
        objects.push_back(array);
    }
    // An array with no members ends the chain, so no reference points past the last object.
    objects.emplace_back("\xA0");
    return binaryPlist(objects);
}

std::string nestedXmlArrays(std::size_t depth)
{
    std::string out = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    for (std::size_t i = 0; i < depth; ++i) {
        out += "<array>";
    }
    for (std::size_t i = 0; i < depth; ++i) {
        out += "</array>";
    }
    return out + "</plist>";
}

class InstalledAppScannerTest : public test::XdgTest
{
protected:
    fs::path folder(const std::string& name)
    {
        const auto path = xdg.root() / name;
        fs::create_directories(path);
        return path;
    }

    static PlistEntries app(const std::string& id, const std::string& name)
    {
        return {{"CFBundleIdentifier", id}, {"CFBundleName", name}};
    }

    // Gives the space a file occupies, not its length, since that is what the scanner's sizes are
    // compared with. st_blocks counts units of 512 bytes whatever the file system's own block size
    // is, and lstat measures a link itself instead of its target.
    static std::int64_t blocksOf(const fs::path& file)
    {
        struct stat info
        {};

        ::lstat(file.c_str(), &info);
        return static_cast<std::int64_t>(info.st_blocks) * 512;
    }
};

// Puts bundles that should be found next to entries that should not, then checks the list, its
// order and the reasons given. The sort ignores case and compares numbers by value, which is why
// "Beta 9" comes before "beta 10".
TEST_F(InstalledAppScannerTest, ScanReadsEveryKindOfBundleAndSortsByName)
{
    const auto apps = folder("Applications");
    makeBundle(apps, "Zeta.app",
               {{"CFBundleIdentifier", "com.example.zeta"},
                {"CFBundleDisplayName", "Zeta Display"},
                {"CFBundleName", "Zeta"},
                {"CFBundleShortVersionString", "2.0"},
                {"CFBundleVersion", "200"}});
    makeBundle(apps, "Beta10.app",
               {{"CFBundleIdentifier", "com.example.b10"}, {"CFBundleName", "beta 10"}, {"CFBundleVersion", "77"}},
               PlistFormat::binary);
    makeBundle(apps, "Beta9.app", app("com.example.b9", "Beta 9"), PlistFormat::binary);
    makeBundle(apps, "Phone Game.app", app("com.example.phone", "Phone Game"), PlistFormat::xml, "WrappedBundle");
    // The name here is a number, not text, so the expected name is the folder's own without its
    // extension.
    makeBundle(apps, "Nameless.app", {{"CFBundleIdentifier", "com.example.nameless"}, {"CFBundleName", 7}});
    // Left out: no identifier, an empty one, one that is no text, the wrong extension case, a
    // hidden entry, a sub-folder's app, no plist; a broken plist and one that is no dictionary are
    // named as not read.
    makeBundle(apps, "NoId.app", {{"CFBundleName", "No Id"}});
    makeBundle(apps, "EmptyId.app", app("", "Empty Id"));
    makeBundle(apps, "NumberId.app", {{"CFBundleIdentifier", 42}});
    makeBundle(apps, "Upper.APP", app("com.example.upper", "Upper"));
    makeBundle(apps, ".Hidden.app", app("com.example.hidden", "Hidden"));
    makeBundle(apps / "Utilities", "Inner.app", app("com.example.inner", "Inner"));
    fs::create_directories(apps / "Broken.app" / "Contents");
    // The text stops inside a key, so the file exists but does not parse; unlike a bundle without
    // a plist, this has to show up in unreadable.
    std::ofstream(apps / "Broken.app" / "Contents" / "Info.plist") << "<?xml version=\"1.0\"?><plist><dict><key>";
    fs::create_directories(apps / "List.app" / "Contents");
    std::ofstream(apps / "List.app" / "Contents" / "Info.plist") << "<plist><array><string>x</string></array></plist>";
    fs::create_directories(apps / "Empty.app");
    std::ofstream(apps / "notes.txt") << "not an app";

    const auto scanned = Scanner::scan(apps);
    const auto& found = scanned.apps;

    EXPECT_THAT(scanned.unreadable,
                ::testing::ElementsAre(
                    (apps / "Broken.app/Contents/Info.plist").string() + ": not a property list holding a dictionary",
                    (apps / "List.app/Contents/Info.plist").string() + ": not a property list holding a dictionary"));
    std::vector<std::string> names;
    for (const auto& installed : found) {
        names.push_back(installed.name);
    }
    EXPECT_THAT(names, ::testing::ElementsAre("Beta 9", "beta 10", "Nameless", "Phone Game", "Zeta Display"));
    // This bundle has neither version key, so its version is absent and not an empty string.
    EXPECT_EQ(found[0], (InstalledApp{"com.example.b9", "Beta 9", std::nullopt, (apps / "Beta9.app").string(), {}}));
    // Only CFBundleVersion is set here, and it is used for want of a short version; the last app
    // has both, and its short version "2.0" wins over "200".
    EXPECT_EQ(found[1].version, "77");
    EXPECT_EQ(found[2].bundleId, "com.example.nameless");
    EXPECT_EQ(found[3].path, (apps / "Phone Game.app").string());
    EXPECT_EQ(found[4].version, "2.0");
    // A scan leaves the size unset; measureSizes works it out separately.
    EXPECT_FALSE(found[4].sizeBytes);
}

// Covers a folder that does not exist, which gives no apps and no complaint, then files that must
// not be read to the end, then damaged bytes handed straight to the parser.
TEST_F(InstalledAppScannerTest, UnreadableFoldersAndHostilePlistsGiveNothing)
{
    EXPECT_THAT(Scanner::scan(xdg.root() / "missing").apps, ::testing::IsEmpty());
    EXPECT_THAT(Scanner::scan(xdg.root() / "missing").unreadable, ::testing::IsEmpty());

    const auto apps = folder("Applications");
    // A link to an endless device and an oversized file are never read.
    fs::create_directories(apps / "Device.app" / "Contents");
    fs::create_symlink("/dev/zero", apps / "Device.app" / "Contents" / "Info.plist");
    fs::create_directories(apps / "Huge.app" / "Contents");
    {
        // The block closes the still empty file before resize_file, which needs an existing file,
        // stretches it to one byte over the limit.
        std::ofstream huge(apps / "Huge.app" / "Contents" / "Info.plist");
    }
    fs::resize_file(apps / "Huge.app" / "Contents" / "Info.plist", Scanner::kMaxInfoPlistBytes + 1);
    const auto scanned = Scanner::scan(apps);
    EXPECT_THAT(scanned.apps, ::testing::IsEmpty());
    EXPECT_EQ(scanned.unreadable.size(), 2U);

    // Every cut and every flipped byte of a binary plist either reads or is refused.
    const std::string good = test::plistBytes(app("com.example.cut", "Cut"), PlistFormat::binary);
    ASSERT_TRUE(Scanner::parseInfoDictionary(good));
    // The results are ignored on purpose, because some damaged copies may still be valid plists.
    // What counts is that the parser returns for each of them without crashing or hanging.
    for (std::size_t length = 0; length < good.size(); ++length) {
        Scanner::parseInfoDictionary(good.substr(0, length));
    }
    for (std::size_t i = 0; i < good.size(); ++i) {
        // The three masks flip the lowest bit, the highest bit and the whole byte, which shifts
        // lengths and references by a little, by a lot, and changes the type of an object.
        for (const unsigned char flip : {0x01, 0x80, 0xFF}) {
            std::string bad = good;
            bad[i] = static_cast<char>(static_cast<unsigned char>(bad[i]) ^ flip);
            Scanner::parseInfoDictionary(bad);
        }
    }
}

// How an Info.plist that is there fails to read, and the reason the scan names for it.
struct UnreadableInfo
{
    const char* name;
    // Creates the bad Info.plist at the given path. The parent folder exists by then, but the path
    // itself does not, so the function is free to make a file, folder, pipe or link there.
    std::function<void(const fs::path& info)> make;
    const char* reason;
};

// An Info.plist that is there but cannot be read or understood is named with its path and reason, by
// the scan and by the read of one bundle, never taken for a bundle without a version; the other
// bundles of the folder still read.
TEST_F(InstalledAppScannerTest, AnInfoPlistThatIsThereButDoesNotReadIsNamedWithItsReason)
{
    const auto write = [](const std::string& bytes) {
        // The bytes are captured by value because the lambda runs in the loop below, long after
        // write's argument has gone.
        return [bytes](const fs::path& info) {
            std::ofstream(info, std::ios::binary) << bytes;
        };
    };
    const std::string good = test::plistBytes(app("com.example.things", "Things"), PlistFormat::xml);
    // The link to itself works because a relative target is resolved from the link's own folder,
    // so "Info.plist" leads back to the link. Its reason is the system's own error text, while the
    // others are the scanner's.
    const std::vector<UnreadableInfo> cases{
        {"cut short mid-tag", write(good.substr(0, good.size() / 2)), "not a property list holding a dictionary"},
        {"empty", write(""), "not a property list holding a dictionary"},
        {"no dictionary", write("<plist><array/></plist>"), "not a property list holding a dictionary"},
        {"a folder in its place", [](const fs::path& info) { fs::create_directory(info); }, "not a regular file"},
        {"a pipe in its place", [](const fs::path& info) { ::mkfifo(info.c_str(), 0600); }, "not a regular file"},
        {"a link to a device", [](const fs::path& info) { fs::create_symlink("/dev/zero", info); },
         "not a regular file"},
        {"a link to itself", [](const fs::path& info) { fs::create_symlink("Info.plist", info); },
         "Too many levels of symbolic links"},
        {"over 4 MiB",
         [](const fs::path& info) {
             // The braces matter: with parentheses this statement would declare a stream named
             // info instead of creating the file.
             std::ofstream{info};
             fs::resize_file(info, Scanner::kMaxInfoPlistBytes + 1);
         },
         "larger than 4 MiB"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Each case gets a folder of its own, so the scan sees one bad bundle and one good one,
        // and row names must be distinct and fit for a path.
        const auto apps = xdg.root() / "Applications" / row.name;
        makeBundle(apps, "Notes.app", app("com.example.notes", "Notes"));
        const auto info = apps / "Things.app" / "Contents" / "Info.plist";
        fs::create_directories(info.parent_path());
        row.make(info);

        const auto scanned = Scanner::scan(apps);
        ASSERT_EQ(scanned.apps.size(), 1U);
        EXPECT_EQ(scanned.apps[0].name, "Notes");
        EXPECT_THAT(scanned.unreadable, ::testing::ElementsAre(info.string() + ": " + row.reason));
        try {
            // The call takes the bundle folder, two levels above the plist. The next line is
            // reached only if nothing was thrown.
            Scanner::readInfoDictionary(info.parent_path().parent_path());
            ADD_FAILURE() << "the Info.plist read as a dictionary";
        } catch (const Scanner::InfoPlistError& failure) {
            EXPECT_EQ(failure.file(), info.string());
            EXPECT_EQ(failure.reason(), row.reason);
        }
    }
    // No Info.plist at all is no app, not a failure.
    const auto bare = xdg.root() / "Applications" / "bare";
    fs::create_directories(bare / "Empty.app" / "Contents");
    // A missing plist gives an empty result without an exception, which lets a caller tell "not an
    // app" from "an app that cannot be read".
    EXPECT_FALSE(Scanner::readInfoDictionary(bare / "Empty.app"));
    EXPECT_THAT(Scanner::scan(bare).unreadable, ::testing::IsEmpty());
}

// The parser recurses per level, copies a shared object per reference and stops the program on a
// key holding U+0000: such files read as nothing, while a shallow one still reads.
TEST_F(InstalledAppScannerTest, PlistsTooDeepTooWideOrWithBrokenKeysGiveNothing)
{
    // The marker says dictionary with one pair; the key references come first, then the values.
    // Object 0 is this dictionary, so 1 is its key and 2 its value.
    const std::string dictionary = "\xD1" + reference(1) + reference(2);
    // 0x52 marks an ASCII string of two characters, 0x53 one of three. The literals are split
    // because a hex escape takes in every hex digit that follows: "\x53a.b" would swallow the a.
    EXPECT_EQ(Scanner::parseInfoDictionary(binaryPlist({dictionary,
                                                        "\x52"
                                                        "id",
                                                        "\x53"
                                                        "a.b"})),
              (Scanner::InfoDictionary{{"id", "a.b"}}));
    // The length 4 is spelled out because the key holds a zero byte, at which a plain C string
    // would end: the marker plus i, U+0000 and d.
    EXPECT_FALSE(Scanner::parseInfoDictionary(binaryPlist({dictionary,
                                                           std::string("\x53"
                                                                       "i\0d",
                                                                       4),
                                                           "\x53"
                                                           "a.b"})));
    // The same fault in a UTF-16 key: 0x62 announces two units of two bytes each, the letter i and
    // U+0000, which makes five bytes with the marker.
    EXPECT_FALSE(Scanner::parseInfoDictionary(binaryPlist({dictionary, std::string("\x62\0i\0\0", 5),
                                                           "\x51"
                                                           "x"})));

    for (const auto& bytes : {nestedBinaryArrays(300'000, 1), nestedBinaryArrays(40, 2), nestedXmlArrays(250'000)}) {
        // Keeps the size limit from being the cause of the refusal: were a file over it, the test
        // would pass without reaching the checks on depth and width.
        ASSERT_LE(bytes.size(), Scanner::kMaxInfoPlistBytes);
        EXPECT_FALSE(Scanner::parseInfoDictionary(bytes));
    }
    const std::string shallow = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleVersion</key>"
                                "<string>7</string><key>Types</key><array><dict/><array/></array></dict></plist>";
    // The nested array under Types is accepted but not carried over; only the key with a text
    // value is in the result.
    EXPECT_EQ(Scanner::parseInfoDictionary(shallow), (Scanner::InfoDictionary{{"CFBundleVersion", "7"}}));
}

// In the third row the short version is present but empty and comes back as an empty string; only
// a dictionary with neither key gives no version.
TEST_F(InstalledAppScannerTest, BundleVersionPrefersTheShortVersion)
{
    struct Row
    {
        Scanner::InfoDictionary info;
        std::optional<std::string> version;
    };

    const std::vector<Row> rows = {
        {{{"CFBundleShortVersionString", "1.2"}, {"CFBundleVersion", "57"}}, "1.2"},
        {{{"CFBundleVersion", "57"}}, "57"},
        {{{"CFBundleShortVersionString", ""}}, ""},
        {{}, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.version.value_or("(none)"));
        EXPECT_EQ(Scanner::bundleVersion(row.info), row.version);
    }
}

// Walks one settings file through the stages in order, so each step depends on what the earlier
// ones stored. The asked counter shows when the chooser was really used.
TEST_F(InstalledAppScannerTest, FolderAccessTriesStoredThenDefaultThenChooser)
{
    UserDefaults defaults(xdg.root() / "defaults.json");
    const auto chosen = folder("Chosen");
    const auto empty = folder("EmptyDefault");
    int asked = 0;
    Scanner::FolderChoice shown;
    std::optional<fs::path> answer;
    // The chooser captures answer by reference, so assigning it later changes what the user
    // "picks". The last callback writes the key that the next folderAccess call reads.
    const Scanner::FolderSources sources{defaults, empty,
                                         [&](const Scanner::FolderChoice& choice) {
                                             ++asked;
                                             shown = choice;
                                             return answer;
                                         },
                                         [&](const fs::path& folder) {
                                             defaults.set(SettingsKeys::applicationsFolderBookmark.key,
                                                          folder.string());
                                         }};

    // The default folder is empty and the chooser may not be shown.
    EXPECT_EQ(Scanner::folderAccess(sources, false), std::nullopt);
    // The user cancels: nothing is remembered.
    EXPECT_EQ(Scanner::folderAccess(sources, true), std::nullopt);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(defaults.value(SettingsKeys::applicationsFolderBookmark.key));
    EXPECT_EQ(shown.prompt, "Scan This Folder");
    EXPECT_EQ(shown.message, "Choose your Applications folder so Korvane can match installed apps to the App Store.");
    EXPECT_EQ(shown.startFolder, empty);

    // The user picks a folder: it is remembered and used without asking again.
    answer = chosen;
    // The picked folder is empty and still accepted, now and when read back from the settings,
    // whereas an empty default folder is passed over.
    EXPECT_EQ(Scanner::folderAccess(sources, true), Scanner::FolderAccess{chosen});
    EXPECT_EQ(defaults.string(SettingsKeys::applicationsFolderBookmark.key), chosen.string());
    EXPECT_EQ(Scanner::folderAccess(sources, false), Scanner::FolderAccess{chosen});
    EXPECT_EQ(asked, 2);

    // The remembered folder is gone: the default folder with entries wins, the key stays.
    fs::remove(chosen);
    makeBundle(empty, "One.app", app("com.example.one", "One"));
    // The chooser is allowed here, yet asked stays at 2 because the default folder now has an
    // entry and comes first.
    EXPECT_EQ(Scanner::folderAccess(sources, true), Scanner::FolderAccess{empty});
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(defaults.string(SettingsKeys::applicationsFolderBookmark.key), chosen.string());
}

// Sizes are sums of allocated blocks, so the expected values are measured from the files instead
// of written as numbers, which would vary between file systems.
TEST_F(InstalledAppScannerTest, SizesCountRegularFilesOnlyWithoutFollowingLinks)
{
    const auto apps = folder("Applications");
    const auto big = makeBundle(apps, "Big.app", app("com.example.big", "Big"));
    test::writeBytes(big / "Contents" / "MacOS" / "Big", 100000);
    test::writeBytes(big / "Contents" / "Resources" / "data.bin", 5000);
    const auto outside = xdg.root() / "outside.bin";
    test::writeBytes(outside, 1000000);
    fs::create_symlink(outside, big / "Contents" / "Resources" / "link.bin");
    // This link leads to the root that holds the bundle itself, so a walk that followed it would
    // come round again; link.bin would add a megabyte from outside.
    fs::create_directory_symlink(xdg.root(), big / "Contents" / "Loop");
    const std::int64_t expected = blocksOf(big / "Contents" / "Info.plist") +
                                  blocksOf(big / "Contents" / "MacOS" / "Big") +
                                  blocksOf(big / "Contents" / "Resources" / "data.bin");

    fs::create_directories(apps / "Links.app" / "Contents");
    fs::create_symlink(outside, apps / "Links.app" / "Contents" / "link");
    std::ofstream(apps / "Links.app" / "Contents" / "empty");

    EXPECT_EQ(Scanner::allocatedSize(big), expected);
    // A link and an empty file add up to nothing, and that is reported as no size instead of 0,
    // just like a bundle that is missing.
    EXPECT_EQ(Scanner::allocatedSize(apps / "Links.app"), std::nullopt);
    EXPECT_EQ(Scanner::allocatedSize(apps / "Missing.app"), std::nullopt);

    // Shares its identifier with Big.app but is smaller, which makes it visible whose size ends up
    // under that key.
    const auto twin = makeBundle(apps, "Twin.app", app("com.example.big", "Twin"));
    const std::vector<InstalledApp> installed = {
        {"com.example.big", "Big", {}, big.string(), {}},
        {"com.example.links", "Links", {}, (apps / "Links.app").string(), {}},
        {"com.example.big", "Twin", {}, twin.string(), {}},
    };
    // The later entry of a shared identifier wins whatever the thread count, so the result must
    // follow the list's order and not which thread ends first. Links.app has no size and gets no
    // key. A count of 0 must work too.
    for (const unsigned threads : {1U, 3U, 0U}) {
        SCOPED_TRACE(threads);
        const auto sizes = Scanner::measureSizes(installed, threads);
        EXPECT_EQ(sizes, (std::map<std::string, std::int64_t>{
                             {"com.example.big", blocksOf(twin / "Contents" / "Info.plist")}}));
    }
}

} // namespace
} // namespace korvane
