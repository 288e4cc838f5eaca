#pragma once

#include "services/CatalogClient.h"
#include "support/FakeClock.h"
#include "support/FakeRandomSource.h"
#include "support/FakeStore.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

namespace korvane::test {

/// A catalog client pointed at a fake store, waiting on a fake sleeper. The random part of the waits
/// is the whole 1.5 s on the first wait and nothing afterwards.
class CatalogClientFixture : public ::testing::Test
{
protected:
    static constexpr const char* kApps = "/api/apps/v1/catalog/us/apps";

    FakeStore store;
    FakeClock clock;
    FakeSleeper sleeper{&clock};
    FakeRandomSource random{{1.0, 0.0}};
    CatalogClient client{CatalogClient::Options{store.baseUrl(), &sleeper, &random}};

    /// The waits so far, in seconds.
    std::vector<double> waits() const
    {
        std::vector<double> out;
        for (const auto wait : sleeper.sleeps()) {
            out.push_back(std::chrono::duration<double>(wait).count());
        }
        return out;
    }

    static FakeReply fixture(const std::string& name) { return FakeReply::json(readOwnFixture("catalog/" + name)); }

    static std::vector<std::int64_t> idsFrom(std::int64_t first, std::size_t count)
    {
        std::vector<std::int64_t> ids;
        for (std::size_t i = 0; i < count; ++i) {
            ids.push_back(first + static_cast<std::int64_t>(i));
        }
        return ids;
    }

    /// The "name=value" texts of a request's query, decoded, in order.
    static std::vector<std::string> queryOf(const RecordedRequest& request)
    {
        std::vector<std::string> out;
        for (const auto& [name, value] : request.queryItems) {
            out.push_back(name + "=" + value);
        }
        return out;
    }
};

} // namespace korvane::test
