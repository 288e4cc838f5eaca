#pragma once

#include "support/FakeStore.h"

#include <string>
#include <string_view>

namespace korvane::test {

/// The published price history on the fake store: the files under the published path, each
/// "changes" document sent with a gzip content encoding as the real host sends it.
namespace PriceDataHost {

inline constexpr std::string_view kPublishedPath = "/file/halvercot-prices/v1/";

inline std::string filePath(std::string_view fileName)
{
    return std::string(kPublishedPath) + std::string(fileName);
}

inline std::string changesPath(std::string_view country)
{
    return filePath("changes-" + std::string(country) + ".json.gz");
}

inline void serveChanges(FakeStore& store, std::string_view country, std::string document)
{
    FakeReply reply = FakeReply::json(std::move(document));
    reply.gzip = true;
    store.answer(changesPath(country), std::move(reply));
}

inline void serveManifest(FakeStore& store, std::string document)
{
    store.answer(filePath("manifest.json"), FakeReply::json(std::move(document)));
}

/// Answers a "changes" file with a bare status, such as 404 or 503.
inline void failChanges(FakeStore& store, std::string_view country, int status)
{
    store.answer(changesPath(country), FakeReply::withStatus(status));
}

} // namespace PriceDataHost

} // namespace korvane::test
