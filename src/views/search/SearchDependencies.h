#pragma once

#include "views/search/SearchPipeline.h"

namespace korvane {

struct PageContext;

/// The application's shared clients and store for the search page and the palette, blocking work
/// on the global pool and the pause on a real timer.
SearchPipeline::Dependencies searchDependencies(const PageContext& context);

} // namespace korvane
