#pragma once

#include <filesystem>
#include <string>

namespace korvane::test {

/// How a refused write fails.
enum class Refusal
{
    /// The statement fails; the transaction it ran in goes on.
    statement,
    /// The whole transaction is rolled back with the statement, as SQLite does when the disk is full.
    transaction,
};

/// Why a refused write failed, as the store tells it. Not a full disk's reason: a full disk is
/// test::FullDisk.
inline constexpr const char* kRefusedWriteReason = "refused by the test";

/// Makes every later write of the table in the store file fail with kRefusedWriteReason, for every
/// connection to the file.
void refuseWrites(const std::filesystem::path& storeFile, const std::string& table,
                  Refusal refusal = Refusal::statement);

/// Lets the table be written again.
void allowWrites(const std::filesystem::path& storeFile, const std::string& table);

} // namespace korvane::test
