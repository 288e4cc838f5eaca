/*
 * Checks how the base URLs of the services are taken from environment variables, and which URLs
 * may be fetched. StoreHosts::fromEnvironment reads the variables when called, so the ScopedEnv
 * objects must be alive before it runs. Overrides and fetches share the rule that plain http is
 * for loopback alone, and an override with a query or fragment is refused as well.
 */
#include "platform/StoreHosts.h"

#include "platform/UrlPolicy.h"
#include "support/TempXdg.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

using test::ScopedEnv;

TEST(StoreHostsTest, DefaultsToTheStoresHttpsHostsAndNoPriceData)
{
    ScopedEnv search("KORVANE_SEARCH_URL", std::nullopt);
    ScopedEnv web("KORVANE_WEB_URL", "");
    ScopedEnv prices("KORVANE_PRICE_DATA_URL", std::nullopt);
    const auto hosts = StoreHosts::fromEnvironment();
    EXPECT_EQ(hosts.searchBase, "https://itunes.apple.com");
    EXPECT_EQ(hosts.webBase, "https://apps.apple.com");
    // Price data has no built-in host, so it stays absent where the other two fall back to a
    // default.
    EXPECT_FALSE(hosts.priceDataBase);
}

TEST(StoreHostsTest, TakesOverridesWithoutTheTrailingSlash)
{
    ScopedEnv search("KORVANE_SEARCH_URL", "http://127.0.0.1:8123/");
    ScopedEnv web("KORVANE_WEB_URL", "http://[::1]:8124");
    // Only the final slash goes; the path before it is kept, so /data/ becomes /data.
    ScopedEnv prices("KORVANE_PRICE_DATA_URL", "https://prices.example.org/data/");
    const auto hosts = StoreHosts::fromEnvironment();
    EXPECT_EQ(hosts.searchBase, "http://127.0.0.1:8123");
    EXPECT_EQ(hosts.webBase, "http://[::1]:8124");
    EXPECT_EQ(hosts.priceDataBase, "https://prices.example.org/data");
}

TEST(StoreHostsTest, RefusesOverridesThatAreNotHttpsOrLoopbackHttp)
{
    const std::vector<std::string> refused = {
        "http://itunes.apple.com", "http://10.0.0.1:8080",
        "http://127.0.0.2",        "http://localhost.example.com",
        "ftp://127.0.0.1",         "file:///tmp/store",
        "itunes.apple.com",        "https://x.example/?a=1",
        "https://x.example/#top",  "https://",
    };
    for (const auto& value : refused) {
        SCOPED_TRACE(value);
        // Declared inside the loop, so each value is undone before the next one is set.
        ScopedEnv web("KORVANE_WEB_URL", value);
        try {
            StoreHosts::fromEnvironment();
            // Records the failure without leaving the test, so the remaining values are still
            // tried.
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& error) {
            EXPECT_NE(std::string(error.what()).find("KORVANE_WEB_URL"), std::string::npos) << error.what();
        }
    }
}

TEST(UrlPolicyTest, FetchesHttpsAnywhereAndHttpOnlyOnLoopback)
{
    struct Row
    {
        std::string url;
        bool fetchable;
        bool https;
    };

    // The two answers differ only for loopback http, which is fetchable but not https. Scheme and
    // host ignore case, and an https URL without a host fails both checks, even when it names a
    // port.
    const std::vector<Row> rows = {
        {"https://is1-ssl.mzstatic.com/image/100x100bb.jpg", true, true},
        {"HTTPS://apps.apple.com/us/app/id1", true, true},
        {"http://127.0.0.1:9/x", true, false},
        {"http://LocalHost/x", true, false},
        {"http://[::1]:9/x", true, false},
        {"http://apps.apple.com/us/app/id1", false, false},
        {"http://127.0.0.1.example.com/", false, false},
        {"javascript:alert(1)", false, false},
        {"data:text/plain,hello", false, false},
        {"file:///etc/passwd", false, false},
        {"https://:443/nohost", false, false},
        {"https://", false, false},
        {"/relative/path", false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.url);
        EXPECT_EQ(UrlPolicy::isFetchable(row.url), row.fetchable);
        EXPECT_EQ(UrlPolicy::isHttps(row.url), row.https);
    }
}

} // namespace
} // namespace korvane
