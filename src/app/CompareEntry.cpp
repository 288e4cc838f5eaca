/*
 * Turns the comparison list into JSON text and back, keeping its order. Both functions must agree
 * on the keys and on DateCoding::referenceSeconds: a change to one alone would make stored lists
 * unreadable or shift their dates.
 */
#include "app/CompareEntry.h"

#include "models/DecodingError.h"
#include "models/StrictJson.h"

namespace korvane {

std::string encodeCompareEntries(const std::vector<CompareEntry>& entries)
{
    auto array = nlohmann::ordered_json::array();
    for (const auto& entry : entries) {
        nlohmann::ordered_json object;
        object["app"] = encodeITunesApp(entry.app, DateCoding::referenceSeconds);
        object["platform"] = std::string(rawValue(entry.platform));
        object["country"] = entry.country;
        array.push_back(std::move(object));
    }
    return array.dump();
}

std::vector<CompareEntry> decodeCompareEntries(std::string_view text)
{
    const auto document = StrictJson::parse(text);
    if (!document.is_array()) {
        throw DecodingError("The comparison list is not an array.");
    }
    std::vector<CompareEntry> entries;
    entries.reserve(document.size());
    for (const auto& element : document) {
        const auto& object = StrictJson::object(element, "compare entry");
        CompareEntry entry;
        entry.app = decodeITunesApp(StrictJson::member(object, "app"), DateCoding::referenceSeconds);
        // Written with rawValue() but read through the JSON library's conversion for Platform, so
        // both must know the same names.
        entry.platform = StrictJson::member(object, "platform").get<Platform>();
        entry.country = StrictJson::string(object, "country");
        entries.push_back(std::move(entry));
    }
    return entries;
}

} // namespace korvane
