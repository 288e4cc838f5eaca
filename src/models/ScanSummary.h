#pragma once

#include <string>
#include <vector>

namespace korvane {

/// The outcome of one My Apps scan.
struct ScanSummary
{
    int scanned = 0;
    int matched = 0;
    int added = 0;
    int updatedExisting = 0;
    std::vector<std::string> unmatchedNames;
    /// The bundles whose Info.plist could not be read, as "path: reason"; they were not scanned.
    std::vector<std::string> unreadable;

    /// The one-line outcome shown after a scan.
    std::string message() const;
};

} // namespace korvane
