/*
 * Writes app bundles and files for tests to find on disk. The entries become a libplist
 * dictionary, are serialised as XML or binary, and end up as the Info.plist inside a freshly made
 * bundle folder. Sized files are written separately with filler bytes.
 */
#include "support/BundleFixtures.h"

#include <cstdlib>
#include <fstream>
#include <plist/plist.h>
#include <stdexcept>

namespace korvane::test {

std::string plistBytes(const PlistEntries& entries, PlistFormat format)
{
    plist_t dict = plist_new_dict();
    for (const auto& [key, value] : entries) {
        if (const auto* text = std::get_if<std::string>(&value)) {
            // The dictionary takes ownership of each new node, so freeing the dictionary later
            // frees the values too.
            plist_dict_set_item(dict, key.c_str(), plist_new_string(text->c_str()));
        } else {
            plist_dict_set_item(dict, key.c_str(),
                                plist_new_uint(static_cast<std::uint64_t>(std::get<std::int64_t>(value))));
        }
    }
    char* data = nullptr;
    std::uint32_t length = 0;
    if (format == PlistFormat::xml) {
        plist_to_xml(dict, &data, &length);
    } else {
        plist_to_bin(dict, &data, &length);
    }
    // Freed before the check, so the tree does not leak when the function throws.
    plist_free(dict);
    if (!data) {
        throw std::runtime_error("libplist wrote nothing");
    }
    // The length is passed explicitly because a binary property list can contain zero bytes.
    std::string bytes(data, length);
    std::free(data);
    return bytes;
}

std::filesystem::path makeBundle(const std::filesystem::path& folder, const std::string& name,
                                 const PlistEntries& entries, PlistFormat format, const std::string& infoFolder)
{
    const auto bundle = folder / name;
    std::filesystem::create_directories(bundle / infoFolder);
    std::ofstream(bundle / infoFolder / "Info.plist", std::ios::binary) << plistBytes(entries, format);
    return bundle;
}

void writeBytes(const std::filesystem::path& file, std::size_t count)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream stream(file, std::ios::binary);
    const std::string chunk(4096, 'x');
    for (std::size_t written = 0; written < count; written += chunk.size()) {
        // The last chunk is cut to what remains: for 5000 bytes the loop writes 4096 and then 904.
        // A count of zero leaves an empty file.
        stream.write(chunk.data(), static_cast<std::streamsize>(std::min(chunk.size(), count - written)));
    }
}

} // namespace korvane::test
