#pragma once

#include "models/AppCollection.h"
#include "models/CollectionEntry.h"
#include "models/Date.h"
#include "models/LibraryExport.h"
#include "models/WatchedApp.h"
#include "services/LibraryImportResult.h"

#include <string_view>
#include <vector>

namespace korvane {

class ModelContext;

/// One import of a library file into a context: adds the watched apps and the collection entries the
/// library lacks, and leaves out what no store could have written. A collection of the file is the
/// library's collection of the same name and symbol; two collections of the file are never one.
class LibraryImport
{
public:
    LibraryImport(ModelContext& context, Date now);

    /// Reads the document: invalid JSON, a key given twice, a missing member or a wrong type anywhere
    /// throw DecodingError. Items whose storefront code names no storefront are left out and counted.
    static LibraryExport decode(std::string_view bytes, LibraryImportResult::Skipped& skipped);

    /// Inserts what is missing into the context without saving, counting into `result`. Throws
    /// StoreError when the library's records cannot be read.
    void run(const LibraryExport& document, LibraryImportResult& result);

    /// Takes the records run() inserted back out of the context.
    void takeBack();

private:
    void importWatched(const LibraryExport& document, LibraryImportResult& result);
    void importCollections(const LibraryExport& document, LibraryImportResult& result);

    ModelContext& m_context;
    Date m_now;
    std::vector<WatchedApp> m_watched;
    std::vector<AppCollection> m_collections;
    std::vector<CollectionEntry> m_entries;
};

} // namespace korvane
