#pragma once

#include "models/Date.h"
#include "models/LibraryExport.h"
#include "services/LibraryImportResult.h"

#include <string>
#include <string_view>

namespace korvane {

class ModelContext;

/// The watchlist and the collections as a file: the export document (JSON, written and read) and a
/// CSV table for spreadsheets (written only). Nothing else of the library travels.
namespace LibraryTransfer {

/// The whole watchlist and every collection with its entries, in the order the store returns them.
/// Throws StoreError when the store cannot be read: a library read as empty would export as one.
LibraryExport snapshot(const ModelContext& context, Date now = Date::now());

/// The export document: pretty-printed, keys sorted, "/" escaped, dates in whole seconds (UTC).
/// Throws StoreError as snapshot() does.
std::string exportJSON(const ModelContext& context, Date now = Date::now());

/// The CSV table: a header line, then the watched apps, then the entries collection by collection.
/// Throws StoreError as snapshot() does.
std::string exportCSV(const ModelContext& context);

/// Adds the document's watched apps and collection entries that the library lacks (by track id and
/// storefront) and saves once (LibraryImport). Throws DecodingError for a document that does not read,
/// before any change, and StoreError when the library's records cannot be read (read as none, every
/// item would be added twice) or the save fails, after taking the import's records back out of the
/// context, so the library stays as it was.
LibraryImportResult importJSON(std::string_view bytes, ModelContext& context, Date now = Date::now());

} // namespace LibraryTransfer

} // namespace korvane
