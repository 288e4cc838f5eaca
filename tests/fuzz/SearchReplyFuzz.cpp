// A reply of the search-and-lookup service: decoded or refused with DecodingError.
#include "FuzzInput.h"
#include "models/DecodingError.h"
#include "models/SearchResponse.h"

using namespace korvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        const auto reply = decodeSearchResponse(fuzz::text(data, size));
        (void)reply;
    } catch (const DecodingError&) {
    }
    return 0;
}
