#include "platform/CurlLibrary.h"

#include "platform/SharedLibrary.h"
#include "platform/TransportError.h"

namespace korvane {
namespace {

// The library's ABI name, unchanged since 2006; the unversioned name is there only with the
// development package.
constexpr const char* kLibraryName = "libcurl.so.4";

CurlLibrary load()
{
    try {
        static const SharedLibrary library(kLibraryName);
        CurlLibrary curl;
#define KORVANE_CURL_RESOLVE(name) curl.name = library.function<decltype(curl.name)>("curl_" #name);
        KORVANE_CURL_FUNCTIONS(KORVANE_CURL_RESOLVE)
#undef KORVANE_CURL_RESOLVE
        curl.global_init(CURL_GLOBAL_DEFAULT);
        return curl;
    } catch (const SharedLibrary::LoadError& error) {
        throw TransportError(TransportErrorCode::other, std::string("cannot load libcurl: ") + error.what());
    }
}

} // namespace

const CurlLibrary& CurlLibrary::get()
{
    // A failed load throws out of the initialisation, so the next call tries again.
    static const CurlLibrary loaded = load();
    return loaded;
}

} // namespace korvane
