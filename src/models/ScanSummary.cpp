/*
 * Words a scan's counts as one line, leaving out the parts whose count is zero.
 */
#include "models/ScanSummary.h"

#include "models/RecordRules.h"

namespace korvane {

std::string ScanSummary::message() const
{
    // Unreadable bundles are not in the scanned count, so a folder holding just two of them still
    // gets the full line: "Scanned 0 apps", "nothing new", "2 couldn't be read".
    if (scanned == 0 && unreadable.empty()) {
        return "No applications found in that folder.";
    }
    std::vector<std::string> parts;
    parts.push_back("Scanned " + std::to_string(scanned) + " app" + (scanned == 1 ? "" : "s"));
    if (added > 0) {
        parts.push_back("added " + std::to_string(added));
    }
    if (updatedExisting > 0) {
        parts.push_back("refreshed " + std::to_string(updatedExisting));
    }
    if (!unmatchedNames.empty()) {
        parts.push_back(std::to_string(unmatchedNames.size()) + " not on the App Store");
    }
    if (added == 0 && updatedExisting == 0) {
        parts.emplace_back("nothing new");
    }
    if (!unreadable.empty()) {
        parts.push_back(std::to_string(unreadable.size()) + " couldn't be read");
    }
    return RecordRules::joinSummary(parts);
}

} // namespace korvane
