/*
 * Tables of addresses fix which texts count as a valid URL and how a parsed one is normalised.
 * Validity does not depend on a web scheme, since an ftp address passes, but the text needs a
 * scheme, a non-empty host and characters that are legal in a URL.
 */
#include "models/Url.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

TEST(UrlTest, AcceptsAbsoluteAddressesWithAHostAndNothingElse)
{
    // Port 99999 fails because ports end at 65535, and %zz fails because an escape needs two hex
    // digits.
    const std::vector<std::pair<const char*, bool>> rows = {
        {"https://is1-ssl.mzstatic.com/image/thumb/a.png/406x228bb.png", true},
        {"HTTPS://Example.COM:8443/path?q=1#top", true},
        {"http://127.0.0.1:8080/x", true},
        {"https://[::1]/x", true},
        {"https://user@example.com/a%20b", true},
        {"ftp://example.com", true},
        {"not a url", false},
        {"https://example.com/a b", false},
        {"https:///path", false},
        {"example.com/path", false},
        {"/relative/path", false},
        {"1https://example.com", false},
        {"https://example.com:99999/", false},
        {"https://example.com:/", false},
        {"https://example.com/%zz", false},
        {"https://exa\u00e9mple.com/", false},
        {"https://example.com/<script>", false},
        {"", false},
    };
    for (const auto& [text, valid] : rows) {
        SCOPED_TRACE(text);
        EXPECT_EQ(isValidUrl(text), valid);
    }
}

TEST(UrlTest, ParseGivesLowerCaseSchemeAndHostAndKeepsTheRest)
{
    const auto url = Url::parse("HTTPS://Apps.Example.COM:8443/us/App/id1?x=Y");
    ASSERT_TRUE(url);
    // Path and query stay together in one field with their case kept.
    EXPECT_EQ(*url, (Url{"https", "apps.example.com", 8443, "/us/App/id1?x=Y"}));
}

} // namespace
} // namespace korvane
