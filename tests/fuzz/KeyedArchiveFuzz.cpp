// A stored chart snapshot's id blob: any bytes read as an archive give ids or nothing, and the ids
// read back the same after writing them again.
#include "FuzzInput.h"
#include "platform/KeyedArchive.h"

#include <cstdlib>

using namespace korvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto ids = KeyedArchive::decodeIntegers(fuzz::bytes(data, size));
    if (ids) {
        const auto again = KeyedArchive::decodeIntegers(KeyedArchive::encodeIntegers(*ids));
        if (again != ids) {
            std::abort();
        }
    }
    return 0;
}
