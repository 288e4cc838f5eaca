// The published price history and its manifest, and what the import takes from them.
#include "FuzzInput.h"
#include "models/DecodingError.h"
#include "models/PriceSeed.h"
#include "models/SeedManifest.h"

#include <cstdlib>

using namespace korvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto input = fuzz::text(data, size);
    try {
        const auto seed = PriceSeed::decode(input);
        for (const auto& storefront : seed.storefronts) {
            for (const auto& [name, entry] : storefront.apps) {
                if (const auto trackId = PriceSeed::trackId(name)) {
                    (void)entry.asITunesApp(*trackId);
                }
                for (const auto& point : entry.p) {
                    (void)PriceSeed::dayFormatter().date(point.d);
                }
            }
        }
    } catch (const DecodingError&) {
    }
    try {
        const auto manifest = SeedManifest::decode(input);
        for (const auto& entry : manifest.storefronts) {
            // The name goes into a download address next to the manifest: it must stay a bare name.
            if (!SeedManifest::isBareFileName(entry.documentFileName())) {
                std::abort();
            }
            (void)manifest.entry(entry.country);
        }
    } catch (const DecodingError&) {
    }
    return 0;
}
