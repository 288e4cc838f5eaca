#pragma once

#include "views/shell/NavigationValue.h"

namespace korvane {

class Page;
struct PageContext;

/// The page shown for a value pushed onto the detail column.
Page* makePushedPage(const NavigationValue& value, const PageContext& context);

} // namespace korvane
