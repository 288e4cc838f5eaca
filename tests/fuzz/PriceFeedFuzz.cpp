// The command line's streaming reader of a published "changes" document.
#include "FuzzInput.h"
#include "cli/CLIPriceFeedDecoder.h"
#include "models/DecodingError.h"

using namespace korvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        const auto document = CLIPriceFeed::decodeChanges(fuzz::text(data, size));
        (void)document;
    } catch (const DecodingError&) {
    }
    return 0;
}
