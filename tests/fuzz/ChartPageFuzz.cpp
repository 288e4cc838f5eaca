// The store's chart web page: the ids of a chart or nothing, never a throw.
#include "FuzzInput.h"
#include "services/ChartsPageScraper.h"

using namespace korvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto page = fuzz::text(data, size);
    (void)ChartsPageScraper::parseChartPage(page, "top-free");
    (void)ChartsPageScraper::parseChartPage(page, "top-paid");
    return 0;
}
