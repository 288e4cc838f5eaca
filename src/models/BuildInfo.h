#pragma once

namespace korvane {

/// The application's version and build number, as its bundle would carry them.
inline constexpr const char* kAppVersion = "1.2";
inline constexpr const char* kAppBuild = "57";

} // namespace korvane
