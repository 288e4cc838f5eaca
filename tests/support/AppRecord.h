#pragma once

#include "models/ITunesApp.h"

#include <cstdint>
#include <optional>
#include <string>

namespace korvane::test {

/// An app record with an id, a name and, when given, a price; every other field is absent, for the
/// test to set what it is about.
ITunesApp appRecord(std::int64_t trackId, std::string name = "App", std::optional<double> price = std::nullopt);

} // namespace korvane::test
