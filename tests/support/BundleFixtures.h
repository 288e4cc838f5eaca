#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace korvane::test {

enum class PlistFormat
{
    xml,
    binary
};

using PlistValue = std::variant<std::string, std::int64_t>;
using PlistEntries = std::vector<std::pair<std::string, PlistValue>>;

/// The bytes of a property list holding one dictionary with these entries.
std::string plistBytes(const PlistEntries& entries, PlistFormat format);

/// Makes `folder/name` with `<infoFolder>/Info.plist` ("Contents" for a Mac app, "WrappedBundle"
/// for an iPhone app installed on a Mac) and returns the bundle's path.
std::filesystem::path makeBundle(const std::filesystem::path& folder, const std::string& name,
                                 const PlistEntries& entries, PlistFormat format = PlistFormat::xml,
                                 const std::string& infoFolder = "Contents");

/// Writes a file of that many bytes (not sparse, so it occupies disk space).
void writeBytes(const std::filesystem::path& file, std::size_t count);

} // namespace korvane::test
