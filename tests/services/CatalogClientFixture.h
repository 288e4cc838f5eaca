#pragma once

#include "models/DecodingError.h"
#include "platform/CancelToken.h"
#include "platform/TransportError.h"
#include "services/CatalogClient.h"
#include "services/ITunesError.h"
#include "support/FakeClock.h"
#include "support/FakeRandomSource.h"
#include "support/FakeStore.h"
#include "support/Fixtures.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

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
    std::vector<double> waits() const { return secondsOf(sleeper); }

    static std::vector<double> secondsOf(const FakeSleeper& sleeper)
    {
        std::vector<double> out;
        for (const auto wait : sleeper.sleeps()) {
            out.push_back(std::chrono::duration<double>(wait).count());
        }
        return out;
    }

    /// How the call failed: "store" (an error status or address), "transport", "decoding", "cancelled",
    /// or "none" when it returned.
    static std::string failureOf(const std::function<void()>& call)
    {
        try {
            call();
        } catch (const ITunesError&) {
            return "store";
        } catch (const TransportError&) {
            return "transport";
        } catch (const DecodingError&) {
            return "decoding";
        } catch (const CancelledError&) {
            return "cancelled";
        }
        return "none";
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
