// An app's product web page: screenshots, the description block and bundle ids, never a throw.
#include "FuzzInput.h"
#include "services/StoreScraper.h"

using namespace korvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto page = fuzz::text(data, size);
    (void)StoreScraper::serializedData(page);
    (void)StoreScraper::screenshots(page);
    const auto block = StoreScraper::descriptionBlock(page);
    (void)StoreScraper::bundleIds(page);
    (void)StoreScraper::textBeforeDescription(block, std::string("A description."));
    return 0;
}
