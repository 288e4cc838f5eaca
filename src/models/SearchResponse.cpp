#include "models/SearchResponse.h"

#include "models/DecodingError.h"
#include "models/ITunesAppFields.h"
#include "models/SimdJsonObject.h"
#include "models/StrictJson.h"
#include "models/StrictJsonObject.h"
#include "models/UnicodeText.h"

#include <nlohmann/json.hpp>

namespace korvane {

namespace {

template <typename Object>
std::optional<ITunesApp> decodeFailableApp(const typename Object::Value& element)
{
    try {
        return decodeITunesAppFields(Object(element, "app record"), DateCoding::iso8601);
    } catch (const std::exception&) {
        // A record the app cannot read is left out of the list; its siblings still count.
        return std::nullopt;
    }
}

template <typename Object>
SearchResponse decodeReply(const Object& reply)
{
    SearchResponse response;
    response.resultCount = reply.int64("resultCount").value_or(0);
    reply.forEachElement("results", [&response](const typename Object::Value& element) {
        if (auto app = decodeFailableApp<Object>(element)) {
            response.results.push_back(std::move(*app));
        }
    });
    return response;
}

} // namespace

SearchResponse::FailableApp SearchResponse::FailableApp::decode(const nlohmann::json& element)
{
    return {decodeFailableApp<StrictJsonObject>(element)};
}

SearchResponse decodeSearchResponse(std::string_view body)
{
    if (auto response = decodeSearchResponseSimd(body)) {
        return std::move(*response);
    }
    // A stray byte in one app's text must not lose the whole reply.
    return decodeSearchResponseJson(StrictJson::parse(UnicodeText::repairedUtf8(body)));
}

SearchResponse decodeSearchResponseJson(const nlohmann::json& reply)
{
    return decodeReply(StrictJsonObject(reply, "reply"));
}

std::optional<SearchResponse> decodeSearchResponseSimd(std::string_view body)
{
    // nlohmann skips a byte-order mark at the very start; simdjson does not.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (body.starts_with(kByteOrderMark)) {
        body.remove_prefix(kByteOrderMark.size());
    }
    // A parser per reply: keeping one costs megabytes of buffers per thread and saves nothing measurable.
    simdjson::dom::parser parser;
    simdjson::dom::element reply;
    // A reply nested deeper than the bound is left to the reading above, which refuses it by name.
    if (parser.allocate(body.size(), StrictJson::kMaxNesting) != simdjson::SUCCESS ||
        parser.parse(body.data(), body.size()).get(reply) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    return decodeReply(SimdJsonObject(reply, "reply"));
}

} // namespace korvane
