// The library file the import reads, as far as it goes before the library is touched.
#include "FuzzInput.h"
#include "models/DecodingError.h"
#include "models/Storefront.h"
#include "services/LibraryImport.h"

#include <cstdlib>

using namespace korvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        LibraryImportResult::Skipped skipped;
        const LibraryExport document = LibraryImport::decode(fuzz::text(data, size), skipped);
        // Every code the import goes on with names a storefront, in lower case.
        for (const auto& item : document.watchlist) {
            if (storefrontWithCode(item.country) == nullptr) {
                std::abort();
            }
        }
        for (const auto& collection : document.collections) {
            for (const auto& entry : collection.entries) {
                if (storefrontWithCode(entry.country) == nullptr) {
                    std::abort();
                }
            }
        }
        (void)document.fileText();
    } catch (const DecodingError&) {
    }
    return 0;
}
