#pragma once

#include <string>

namespace korvane {

/// What a library import did, and what it left out and why.
struct LibraryImportResult
{
    /// Items of the file left out because no store could have written them, by what was wrong.
    struct Skipped
    {
        /// The storefront code names no storefront of the table.
        int storefront = 0;
        /// The track id is 0 or below.
        int trackId = 0;
        /// A price beyond any store's.
        int price = 0;
        /// The date added is before the store opened.
        int date = 0;
        /// Collections whose name is empty (or only white space), left out with their entries.
        int unnamedCollections = 0;

        bool operator==(const Skipped&) const = default;
    };

    int watchedAdded = 0;
    int collectionsCreated = 0;
    int collectedAdded = 0;
    /// Watched items and collection entries whose key the library already had.
    int alreadyPresent = 0;
    /// Second and later copies of a watched item, or of an entry within one collection, in the file.
    int repeatedInFile = 0;
    Skipped skipped;

    bool operator==(const LibraryImportResult&) const = default;

    /// One line for the user: "Imported 2 watched apps, 1 already present." or "Nothing to import.",
    /// then a sentence for each kind of item left out, and one for the rule the file does not carry.
    std::string summary() const;
};

} // namespace korvane
