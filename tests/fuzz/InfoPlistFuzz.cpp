// An installed bundle's Info.plist, XML or binary: a dictionary of texts or nothing.
#include "FuzzInput.h"
#include "services/InstalledAppScanner.h"

using namespace korvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (const auto info = InstalledAppScanner::parseInfoDictionary(fuzz::text(data, size))) {
        (void)InstalledAppScanner::bundleVersion(*info);
    }
    return 0;
}
