/*
 * Checks that an AppRef survives JSON, that decodeAppRef throws DecodingError instead of filling
 * in a field it cannot read, and that equality and hash take in all four fields. Encoding and
 * decoding work on JSON values, so the order of keys plays no part. The last test uses the
 * references as keys of an unordered set, which needs equality and hash to agree.
 */
#include "models/AppRef.h"

#include "models/DecodingError.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unordered_set>

namespace korvane {
namespace {

TEST(AppRefTest, EncodesItsFourFieldsUnderTheirNamesAndReadsThemBack)
{
    const AppRef ref{1, "us", Platform::mac, "A"};
    const nlohmann::json encoded = encodeAppRef(ref);
    EXPECT_EQ(encoded, nlohmann::json::parse(R"({"trackId":1,"country":"us","platform":"mac","name":"A"})"));
    EXPECT_EQ(decodeAppRef(encoded), ref);

    const AppRef ipad{284882215, "de", Platform::ipad, "Notes “Pro”"};
    // Going through dump and parse tests the serialized text as well, including the curly quotes,
    // which are not ASCII.
    EXPECT_EQ(decodeAppRef(nlohmann::json::parse(encodeAppRef(ipad).dump())), ipad);
}

TEST(AppRefTest, DecodingIgnoresOtherKeysAndRefusesAMissingOrWrongField)
{
    const auto decoded = decodeAppRef(
        nlohmann::json::parse(R"({"trackId":7,"country":"gb","platform":"iphone","name":"Seven","extra":[1]})"));
    EXPECT_EQ(decoded, (AppRef{7, "gb", Platform::iphone, "Seven"}));

    // Most rows spoil one field of an otherwise good record. The "u/s" row shows that a country is
    // checked for its form, not just for being text.
    const std::vector<std::pair<const char*, const char*>> broken = {
        {"no trackId", R"({"country":"us","platform":"mac","name":"A"})"},
        {"no country", R"({"trackId":1,"platform":"mac","name":"A"})"},
        {"no platform", R"({"trackId":1,"country":"us","name":"A"})"},
        {"no name", R"({"trackId":1,"country":"us","platform":"mac"})"},
        {"null name", R"({"trackId":1,"country":"us","platform":"mac","name":null})"},
        {"trackId as text", R"({"trackId":"1","country":"us","platform":"mac","name":"A"})"},
        {"unknown platform", R"({"trackId":1,"country":"us","platform":"tv","name":"A"})"},
        {"country that is no code", R"({"trackId":1,"country":"u/s","platform":"mac","name":"A"})"},
        {"not an object", R"([1,"us","mac","A"])"},
    };
    for (const auto& [name, text] : broken) {
        SCOPED_TRACE(name);
        EXPECT_THROW(decodeAppRef(nlohmann::json::parse(text)), DecodingError);
    }
}

TEST(AppRefTest, EveryFieldTakesPartInEqualityAndHash)
{
    const AppRef base{1, "us", Platform::mac, "A"};
    const std::vector<std::pair<const char*, AppRef>> others = {
        {"track id", {2, "us", Platform::mac, "A"}},
        {"storefront", {1, "gb", Platform::mac, "A"}},
        {"platform", {1, "us", Platform::ipad, "A"}},
        {"name", {1, "us", Platform::mac, "B"}},
    };
    const std::hash<AppRef> hash;
    EXPECT_EQ(hash(base), hash(AppRef{1, "us", Platform::mac, "A"}));
    // The two copies of base collapse into one element; the four variants then bring the set to
    // five.
    std::unordered_set<AppRef> windows{base, base};
    for (const auto& [field, other] : others) {
        SCOPED_TRACE(field);
        EXPECT_NE(other, base);
        // A hash may collide without breaking the set. Unequal hashes for these values show that
        // the changed field reaches the hash.
        EXPECT_NE(hash(other), hash(base));
        windows.insert(other);
    }
    EXPECT_EQ(windows.size(), 5u);
}

} // namespace
} // namespace korvane
