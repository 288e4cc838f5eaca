/*
 * Checks the overlay that answers for environment variables without changing the process
 * environment. Each case reads the real value through getenv, sets an override, compares both
 * views, then restores and compares again. An override can also make a variable look unset, so "no
 * override" and "overridden with nothing" have to stay apart. The last test nests scoped overrides
 * and checks that each one ends by bringing back the value before it.
 */
#include "models/Environment.h"

#include "support/TempXdg.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace korvane {
namespace {

// The process's own value, read past the overlay.
std::optional<std::string> processValue(const char* name)
{
    // A null pointer means unset, while an empty value is still a value. The text is copied at
    // once, so the result does not depend on getenv's storage.
    const char* value = std::getenv(name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

bool holdsLine(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

bool namesVariable(const std::vector<std::string>& lines, const std::string& name)
{
    // The "=" is part of the prefix, so a longer name that merely begins with this one does not
    // match.
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.starts_with(name + "="); });
}

// The overlay answers in place of the process environment, and never writes it: glibc's setenv would
// race another thread's getenv.
TEST(EnvironmentTest, TheOverlayAnswersAndTheProcessEnvironmentStaysAsItWas)
{
    constexpr const char* kAbsent = "KORVANE_ENVIRONMENT_TEST_ABSENT";
    // Fatal if the name exists, since the cases below rely on it being absent outside the overlay.
    ASSERT_FALSE(processValue(kAbsent));
    const auto home = processValue("HOME");
    ASSERT_TRUE(home) << "the test needs a variable the process has";

    struct Case
    {
        const char* name;
        std::optional<std::string> overridden;
    };

    // An empty string is set but empty: value() returns it, while nonEmptyValue() and the entry
    // list part ways, the first giving nothing and the second still listing it. nullopt hides the
    // variable, even HOME, which the process does have.
    const std::vector<Case> cases = {
        {kAbsent, "set"}, {kAbsent, ""}, {kAbsent, std::nullopt}, {"HOME", "/elsewhere"}, {"HOME", std::nullopt},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(std::string(row.name) + " = " + row.overridden.value_or("(unset)"));
        // Read before the override, as the reference for both the untouched process value and the
        // restored one.
        const auto before = processValue(row.name);
        Environment::overrideValue(row.name, row.overridden);
        EXPECT_TRUE(Environment::isOverridden(row.name));
        EXPECT_EQ(Environment::value(row.name), row.overridden);
        EXPECT_EQ(Environment::nonEmptyValue(row.name),
                  row.overridden && !row.overridden->empty() ? row.overridden : std::nullopt);
        EXPECT_EQ(processValue(row.name), before);

        const auto lines = Environment::entries();
        EXPECT_EQ(namesVariable(lines, row.name), row.overridden.has_value());
        if (row.overridden) {
            EXPECT_TRUE(holdsLine(lines, std::string(row.name) + "=" + *row.overridden));
        }

        // Needed before the next row, because rows reuse the same names and a leftover override
        // would also reach later tests.
        Environment::restore(row.name);
        EXPECT_FALSE(Environment::isOverridden(row.name));
        EXPECT_EQ(Environment::value(row.name), before);
        EXPECT_EQ(processValue(row.name), before);
    }
    EXPECT_TRUE(holdsLine(Environment::entries(), "HOME=" + *home)) << "the process's own variables are kept";
}

// A scope puts back what was there before it: the process's value, or an outer scope's.
TEST(EnvironmentTest, NestedScopesRestoreWhatWasThereBefore)
{
    const auto home = processValue("HOME");
    {
        const test::ScopedEnv outer("HOME", "/outer");
        {
            const test::ScopedEnv inner("HOME", std::nullopt);
            EXPECT_EQ(Environment::value("HOME"), std::nullopt);
        }
        EXPECT_EQ(Environment::value("HOME"), "/outer");
        EXPECT_EQ(processValue("HOME"), home);
    }
    // The override itself must be gone, not replaced by one that holds the old value.
    EXPECT_FALSE(Environment::isOverridden("HOME"));
    EXPECT_EQ(Environment::value("HOME"), home);
}

} // namespace
} // namespace korvane
