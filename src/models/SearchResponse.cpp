#include "models/SearchResponse.h"

#include "models/DecodingError.h"
#include "models/StrictJson.h"
#include "models/UnicodeText.h"

#include <nlohmann/json.hpp>

namespace korvane {

SearchResponse::FailableApp SearchResponse::FailableApp::decode(const nlohmann::json& element)
{
    try {
        return {decodeITunesApp(element, DateCoding::iso8601)};
    } catch (const std::exception&) {
        // A record the app cannot read is left out of the list; its siblings still count.
        return {std::nullopt};
    }
}

SearchResponse decodeSearchResponse(std::string_view body)
{
    nlohmann::json reply;
    try {
        // A stray byte in one app's text must not lose the whole reply.
        reply = nlohmann::json::parse(UnicodeText::repairedUtf8(body));
    } catch (const nlohmann::json::exception& error) {
        throw DecodingError(std::string("search reply is not JSON: ") + error.what());
    }
    return decodeSearchResponseJson(reply);
}

SearchResponse decodeSearchResponseJson(const nlohmann::json& reply)
{
    StrictJson::object(reply, "search reply");
    SearchResponse response;
    response.resultCount = StrictJson::int64(reply, "resultCount").value_or(0);
    const auto results = reply.find("results");
    if (results == reply.end() || results->is_null()) {
        return response;
    }
    if (!results->is_array()) {
        StrictJson::fail("results", "an array");
    }
    response.results.reserve(results->size());
    for (const auto& element : *results) {
        if (auto app = SearchResponse::FailableApp::decode(element).value) {
            response.results.push_back(std::move(*app));
        }
    }
    return response;
}

} // namespace korvane
