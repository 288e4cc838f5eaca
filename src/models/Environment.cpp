/*
 * Answers environment lookups from a shared overlay first and from the process environment second.
 * A single mutex guards the overlay, and each function takes it for itself, so none may call
 * another while holding it. The process environment is only read here, never written.
 */
#include "models/Environment.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <unistd.h>

namespace korvane::Environment {

namespace {

struct Overlay
{
    std::mutex mutex;
    // An entry without a value says that the variable is unset.
    std::map<std::string, std::optional<std::string>, std::less<>> values;
};

// A function-local static is built on first use, and the language makes that safe when several
// threads arrive together.
Overlay& overlay()
{
    static Overlay shared;
    return shared;
}

} // namespace

std::optional<std::string> value(std::string_view name)
{
    {
        Overlay& held = overlay();
        const std::scoped_lock lock(held.mutex);
        if (const auto found = held.values.find(name); found != held.values.end()) {
            // An entry without a value is returned as it is, so a variable marked unset stays
            // unset even if the process has it.
            return found->second;
        }
    }
    // getenv needs a terminating null, which a string_view does not promise, hence the temporary
    // string.
    const char* own = std::getenv(std::string(name).c_str());
    return own != nullptr ? std::optional<std::string>(own) : std::nullopt;
}

std::optional<std::string> nonEmptyValue(std::string_view name)
{
    auto found = value(name);
    return found && !found->empty() ? found : std::nullopt;
}

void overrideValue(std::string_view name, std::optional<std::string> value)
{
    Overlay& held = overlay();
    const std::scoped_lock lock(held.mutex);
    held.values.insert_or_assign(std::string(name), std::move(value));
}

void restore(std::string_view name)
{
    Overlay& held = overlay();
    const std::scoped_lock lock(held.mutex);
    if (const auto found = held.values.find(name); found != held.values.end()) {
        held.values.erase(found);
    }
}

bool isOverridden(std::string_view name)
{
    Overlay& held = overlay();
    const std::scoped_lock lock(held.mutex);
    return held.values.find(name) != held.values.end();
}

std::vector<std::string> entries()
{
    Overlay& held = overlay();
    const std::scoped_lock lock(held.mutex);
    std::vector<std::string> lines;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view line(*entry);
        // Overridden names are skipped here and added below from the overlay, so no name appears
        // with both values; those marked unset appear nowhere.
        if (held.values.find(line.substr(0, line.find('='))) == held.values.end()) {
            lines.emplace_back(line);
        }
    }
    for (const auto& [name, overridden] : held.values) {
        if (overridden) {
            lines.push_back(name + "=" + *overridden);
        }
    }
    return lines;
}

} // namespace korvane::Environment
