#pragma once

#include "app/DemoDataService.h"
#include "models/Date.h"
#include "models/ITunesApp.h"
#include "models/Platform.h"

#include <string>
#include <vector>

namespace korvane {

class ModelContext;

/// The records a sample load adds to the main context, each step skipping what is already there, and
/// the clearing of the library. Nothing here saves; a failed fetch counts as no records.
namespace SampleLibrary {

/// The first 6 paid and the first 2 free apps not yet watched in any storefront; a price above 1
/// gets a target of 60 % of it.
void addWatchlist(const std::vector<ITunesApp>& paid, const std::vector<ITunesApp>& free, ModelContext& context,
                  const std::string& country, Platform platform, SampleTally& tally);

/// "Might Buy" with the first 5 apps and "Recommended to Friends" with the 6th to 9th, unless a
/// collection of that name exists or the slice is empty.
void addCollections(const std::vector<ITunesApp>& sample, ModelContext& context, const std::string& country,
                    Platform platform, SampleTally& tally);

/// The three sample searches, each unless a search of its name exists.
void addSavedSearches(ModelContext& context, const std::string& country, Platform platform, SampleTally& tally);

/// The first 12 apps not yet in My Apps, as added by hand.
void addMyApps(const std::vector<ITunesApp>& sample, ModelContext& context, const std::string& country,
               Platform platform, SampleTally& tally);

/// Marks every record of the six library models deleted; returns how many there were.
int deleteAll(ModelContext& context);

/// Marks the sample library loaded at `stamp` (DemoDataService::kSampleMarkerKey), in place of any
/// earlier mark.
void markLoaded(ModelContext& context, Date stamp);

/// Marks the sample library's mark deleted.
void forgetLoaded(ModelContext& context);

/// A price above 1 gets 60 % of it, to the cent, halves away from zero.
std::optional<double> targetPrice(const ITunesApp& app);

} // namespace SampleLibrary

} // namespace korvane
