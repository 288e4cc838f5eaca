#pragma once

#include "support/DamagedLibrary.h"

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace korvane {
class Store;
}

namespace korvane::test {

/// How a table of the library fails to read.
enum class LibraryDamage
{
    /// A page of the table overwritten, as a failing disk or a torn write leaves it; it stays so.
    damagedPage,
    /// The disk answers every read of the table's pages with an error, until it is mended.
    ioError,
};

inline constexpr std::array kLibraryDamages{LibraryDamage::damagedPage, LibraryDamage::ioError};

/// The damage as a row name.
const char* libraryDamageName(LibraryDamage damage);

/// SQLite's words for the failure.
const char* libraryDamageWords(LibraryDamage damage);

/// Writes one record of each kind a library page lists, each named after its place: "Watched One",
/// "Alerted One", "Viewed One", "Saved One", "Owned One", "Collected One".
void storeOneOfEach(Store& store);

/// A library file of its own, filled and then broken for one table, for the application to open
/// afterwards: an open connection would keep the pages it cached.
class BrokenLibrary
{
public:
    /// Makes the file in the data folder, named after `prefix`, and lets `fill` write into it.
    BrokenLibrary(const std::string& prefix, const std::function<void(Store&)>& fill, const std::string& table,
                  LibraryDamage damage);

    const std::filesystem::path& file() const { return m_file; }

    /// Whether mend() makes the table read again.
    bool mends() const { return m_failingReads != nullptr; }

    /// Ends the I/O errors; a damaged page stays damaged.
    void mend() { m_failingReads.reset(); }

private:
    std::filesystem::path m_file;
    std::unique_ptr<FailingTableReads> m_failingReads;
};

} // namespace korvane::test
