#pragma once

#include <filesystem>
#include <string>

namespace korvane::test {

/// Makes every later write of the table in the store file fail, as a full disk or a broken file
/// would, for every connection to the file.
void refuseWrites(const std::filesystem::path& storeFile, const std::string& table);

/// Lets the table be written again.
void allowWrites(const std::filesystem::path& storeFile, const std::string& table);

} // namespace korvane::test
