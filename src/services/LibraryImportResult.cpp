#include "services/LibraryImportResult.h"

#include "models/RecordRules.h"

#include <vector>

namespace korvane {

namespace {

std::string counted(int count, const char* noun, bool plural = true)
{
    return std::to_string(count) + noun + (plural && count != 1 ? "s" : "");
}

void appendPart(std::vector<std::string>& parts, int count, const char* noun, bool plural = true)
{
    if (count > 0) {
        parts.push_back(counted(count, noun, plural));
    }
}

void appendSkipped(std::string& text, int count, const char* why)
{
    if (count > 0) {
        text += " " + counted(count, " item") + " skipped: " + why + ".";
    }
}

} // namespace

std::string LibraryImportResult::summary() const
{
    std::vector<std::string> added;
    appendPart(added, watchedAdded, " watched app");
    appendPart(added, collectionsCreated, " collection");
    appendPart(added, collectedAdded, " collected app");
    std::vector<std::string> unchanged;
    appendPart(unchanged, alreadyPresent, " already present", false);
    if (repeatedInFile > 0) {
        // After what was imported the repeats read as skipped; alone they say why nothing was.
        unchanged.push_back((added.empty() ? "" : "skipped ") + std::to_string(repeatedInFile) +
                            " repeated in the file");
    }
    std::string text;
    if (!added.empty()) {
        added.insert(added.end(), unchanged.begin(), unchanged.end());
        text = "Imported " + RecordRules::joined(added, ", ") + ".";
    } else if (!unchanged.empty()) {
        text = "Nothing new to import: " + RecordRules::joined(unchanged, ", ") + ".";
    } else {
        text = "Nothing to import.";
    }
    appendSkipped(text, skipped.storefront, "the storefront code names no storefront");
    appendSkipped(text, skipped.trackId, "the track id is not above 0");
    appendSkipped(text, skipped.price, "a price is beyond any store's");
    appendSkipped(text, skipped.date, "the date added is before 2008");
    if (skipped.unnamedCollections > 0) {
        text += " " + counted(skipped.unnamedCollections, " collection") + " without a name skipped, with " +
                (skipped.unnamedCollections == 1 ? "its" : "their") + " entries.";
    }
    if (watchedAdded > 0) {
        // The file has no place for this rule: the added apps take a new entry's default, which the
        // library they came from may not have had.
        text += " \u201CNotify when an in-app purchase changes price\u201D is on for the watched apps added: the file "
                "does not carry it.";
    }
    return text;
}

} // namespace korvane
