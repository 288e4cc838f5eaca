// The catalog's documents: every reader decodes the input or refuses it with DecodingError.
#include "FuzzInput.h"
#include "models/CatalogBundleResponse.h"
#include "models/CatalogEditorialResponse.h"
#include "models/CatalogEnrichmentResponse.h"
#include "models/CatalogListResponse.h"
#include "models/CatalogPurchasesResponse.h"
#include "models/CatalogReviewsPage.h"
#include "models/DecodingError.h"

using namespace korvane;

namespace {

// Returning and throwing DecodingError both count as a pass; any other exception leaves this
// function and ends the run.
template <typename Document>
void decode(std::string_view input)
{
    try {
        const auto document = Document::decode(input);
        (void)document;
    } catch (const DecodingError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto input = fuzz::text(data, size);
    // All six readers get the same bytes, so one corpus file exercises each of them, and a refusal
    // caught in decode() does not keep the next reader from its turn.
    decode<CatalogBundleResponse>(input);
    decode<CatalogEditorialResponse>(input);
    decode<CatalogEnrichmentResponse>(input);
    decode<CatalogListResponse>(input);
    decode<CatalogPurchasesResponse>(input);
    decode<CatalogReviewsPage>(input);
    return 0;
}
