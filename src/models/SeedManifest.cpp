/*
 * Decodes the manifest's JSON text into storefront entries and finds the history file for a
 * storefront code. Names are checked by isBareFileName while an entry is read, so documentFileName
 * returns a decoded name without checking it again.
 */
#include "models/SeedManifest.h"

#include "models/SeedDocumentHead.h"
#include "models/StrictJson.h"

#include <algorithm>

namespace korvane {

namespace {

// Does not depend on the locale and leaves bytes outside A to Z alone, including those of UTF-8
// sequences.
char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The four-iterator std::equal also compares lengths, so "US" matches "us" but not "usa".
bool equalIgnoringCase(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

SeedManifest::Entry readManifestEntry(const nlohmann::json& json)
{
    StrictJson::object(json, "storefronts");
    SeedManifest::Entry entry;
    entry.country = StrictJson::storefrontCode(json, "country");
    entry.file = StrictJson::text(json, "file");
    // A name that fails the check is dropped without failing the manifest; documentFileName then
    // builds one from the country.
    if (entry.file && !SeedManifest::isBareFileName(*entry.file)) {
        entry.file.reset();
    }
    entry.apps = StrictJson::int64(json, "apps");
    return entry;
}

} // namespace

SeedManifest SeedManifest::decode(std::string_view json)
{
    return decodeSeedDocument<SeedManifest>(json, readManifestEntry);
}

std::optional<SeedManifest::Entry> SeedManifest::entry(std::string_view storefrontCode) const
{
    for (const auto& candidate : storefronts) {
        if (equalIgnoringCase(candidate.country, storefrontCode)) {
            return candidate;
        }
    }
    return std::nullopt;
}

std::string SeedManifest::Entry::documentFileName() const
{
    if (file) {
        return *file;
    }
    // Works on a copy, so the entry keeps its spelling: "DE" gives "changes-de.json.gz".
    std::string code = country;
    std::transform(code.begin(), code.end(), code.begin(), lowerAscii);
    return "changes-" + code + ".json.gz";
}

bool SeedManifest::isBareFileName(std::string_view name)
{
    // The name goes into the download address unencoded, so it may hold only characters that need no
    // encoding there and can never leave the manifest's folder.
    if (name.empty() || name == "." || name == "..") {
        return false;
    }
    // all_of is true for an empty range, so the empty name has to be turned down before this.
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
               c == '-';
    });
}

} // namespace korvane
