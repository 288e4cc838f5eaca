#include "models/CatalogEditorialResponse.h"

#include "models/CatalogJson.h"
#include "models/UnicodeText.h"

namespace korvane {

namespace {

using namespace StrictJson;
using EditorialResponse = CatalogEditorialResponse;

EditorialResponse::Attributes readEditorialAttributes(const nlohmann::json& object)
{
    EditorialResponse::Attributes attributes;
    attributes.label = text(object, "label");
    attributes.url = text(object, "url");
    if (const auto* notes = CatalogJson::optionalObject(object, "editorialNotes")) {
        attributes.editorialNotes =
            EditorialResponse::Notes{text(*notes, "name"), text(*notes, "tagline"), text(*notes, "short")};
    }
    if (const auto* artwork = CatalogJson::optionalObject(object, "editorialArtwork")) {
        attributes.editorialArtwork.emplace();
        for (const auto& [kind, value] : artwork->items()) {
            const nlohmann::json& item = StrictJson::object(value, kind);
            attributes.editorialArtwork->emplace_back(
                kind, EditorialResponse::Artwork{text(item, "url"), text(item, "bgColor")});
        }
    }
    return attributes;
}

EditorialResponse::Entry readEditorialEntry(const nlohmann::json& object)
{
    EditorialResponse::Entry entry;
    entry.id = string(object, "id");
    if (const auto* attributes = CatalogJson::optionalObject(object, "attributes")) {
        entry.attributes = readEditorialAttributes(*attributes);
    }
    return entry;
}

const EditorialResponse::Artwork*
chosenArtwork(const std::vector<std::pair<std::string, EditorialResponse::Artwork>>& artwork)
{
    for (const char* preferred : {"mediaCard", "crossoverCard"}) {
        for (const auto& [kind, value] : artwork) {
            if (kind == preferred) {
                return &value;
            }
        }
    }
    return artwork.empty() ? nullptr : &artwork.front().second;
}

} // namespace

std::optional<EditorialStory> EditorialResponse::Entry::story() const
{
    if (!attributes || !attributes->editorialNotes || !attributes->editorialNotes->name ||
        attributes->editorialNotes->name->empty()) {
        return std::nullopt;
    }
    const Notes& notes = *attributes->editorialNotes;
    EditorialStory story;
    story.id = id;
    story.label = attributes->label;
    story.title = *notes.name;
    // "short" stands in only when "tagline" is missing, not when it is empty.
    const std::optional<std::string>& tagline = notes.tagline ? notes.tagline : notes.shortNote;
    if (tagline && !tagline->empty()) {
        story.tagline = std::string(UnicodeText::trimmed(*tagline));
    }
    story.url = CatalogJson::httpsUrl(attributes->url);
    if (attributes->editorialArtwork) {
        if (const auto* artwork = chosenArtwork(*attributes->editorialArtwork)) {
            story.artworkTemplate = artwork->url;
            story.backgroundHex = artwork->bgColor;
        }
    }
    return story;
}

CatalogEditorialResponse CatalogEditorialResponse::decode(std::string_view json)
{
    const nlohmann::json document = parse(json);
    return {CatalogJson::list(StrictJson::object(document, "document"), "data", readEditorialEntry)};
}

std::vector<EditorialStory> CatalogEditorialResponse::stories() const
{
    std::vector<EditorialStory> out;
    for (const auto& entry : data) {
        if (auto story = entry.story()) {
            out.push_back(std::move(*story));
        }
    }
    return out;
}

} // namespace korvane
