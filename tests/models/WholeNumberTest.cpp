/*
 * Checks that a text is read as a 64-bit whole number only when all of it fits the form; spaces,
 * units, fractions and exponents yield no value instead of a partial one.
 */
#include "models/WholeNumber.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace korvane {
namespace {

TEST(WholeNumberTest, ReadsASignAndAsciiDigitsOnly)
{
    // The negative limit is one further from zero than the positive one, so its digits cannot be
    // read as a positive number first.
    const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases = {
        {"173156352", 173156352},
        {"+42", 42},
        {"-42", -42},
        {"-0", 0},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775809", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"+-1", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"1e6", std::nullopt},
        {"1.0", std::nullopt},
        {"12 MB", std::nullopt},
        {"\u0661\u0662", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE("\"" + text + "\"");
        EXPECT_EQ(parseWholeNumber(text), expected);
    }
}

} // namespace
} // namespace korvane
