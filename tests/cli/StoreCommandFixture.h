#pragma once

#include "LocalStoreFixture.h"
#include "support/FakeStore.h"
#include "support/Fixtures.h"

#include <string>
#include <vector>

namespace korvane::test {

/// A local-store test whose store hosts point at a fake store on loopback.
class StoreCommandTest : public LocalStoreTest
{
protected:
    StoreCommandTest()
        : searchEnv("KORVANE_SEARCH_URL", store.baseUrl())
        , webEnv("KORVANE_WEB_URL", store.baseUrl())
    {}

    static FakeReply cliFixture(const std::string& name) { return FakeReply::json(readOwnFixture("cli/" + name)); }

    /// The catalog's list path of a storefront, which answers flags requests.
    static std::string catalogList(const std::string& country = "us")
    {
        return "/api/apps/v1/catalog/" + country + "/apps";
    }

    /// Answers the catalog's flags requests of a storefront like the catalog does: the records of the asked
    /// ids from catalog-flags.json for Mac records and from catalog-flags-ipad.json for the others.
    void answerFlags(const std::string& country = "us")
    {
        store.answerWith(catalogList(country), [](const RecordedRequest& request) {
            const bool mac = queryItem(request, "platform") == "mac";
            auto document =
                nlohmann::json::parse(readOwnFixture(mac ? "cli/catalog-flags.json" : "cli/catalog-flags-ipad.json"));
            const std::string ids = "," + queryItem(request, "ids") + ",";
            auto& data = document["data"];
            for (auto it = data.begin(); it != data.end();) {
                it = ids.find("," + it->at("id").get<std::string>() + ",") == std::string::npos ? data.erase(it)
                                                                                                : it + 1;
            }
            return FakeReply::json(document.dump());
        });
    }

    /// A query item of a recorded request, or the empty text.
    static std::string queryItem(const RecordedRequest& request, const std::string& name)
    {
        for (const auto& [key, value] : request.queryItems) {
            if (key == name) {
                return value;
            }
        }
        return {};
    }

    FakeStore store;
    ScopedEnv searchEnv;
    ScopedEnv webEnv;
};

} // namespace korvane::test
