#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// The environment variables the program reads, through one overlay that tests write instead of the
/// process environment: glibc's setenv is not safe while another thread reads the environment, and a
/// test has threads running (the pool, the store's worker, a fake store). The program never writes the
/// overlay itself, so outside the tests every value is the process's own. Any thread.
namespace korvane::Environment {

/// The overlay's value of `name` when it holds one (or holds that the variable is unset), else the
/// process's own value; nothing when the variable is unset.
std::optional<std::string> value(std::string_view name);

/// `value(name)` when it is set and not empty.
std::optional<std::string> nonEmptyValue(std::string_view name);

/// Makes `value(name)` answer `value` (nothing: unset) until `restore(name)`. For tests only.
void overrideValue(std::string_view name, std::optional<std::string> value);

/// Drops the overlay's entry for `name`, so that the process's own value shows again. For tests only.
void restore(std::string_view name);

/// Whether the overlay holds an entry for `name`.
bool isOverridden(std::string_view name);

/// The whole environment as "NAME=value" lines, the overlay applied: what a child process is given,
/// so that it sees what this process sees.
std::vector<std::string> entries();

} // namespace korvane::Environment
