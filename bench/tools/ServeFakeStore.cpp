// Serves the fake store on loopback for the whole-command benchmarks: the recorded lookup reply at
// /lookup, 404 elsewhere. Prints its address and the track ID of the app in the reply, one a line,
// then serves until its standard input closes, or for at most an hour.
#include "support/FakeStore.h"
#include "support/Fixtures.h"

#include <iostream>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <unistd.h>

int main()
{
    const auto lookup = korvane::test::readRealFixture("lookup-mac-us.json");
    if (!lookup) {
        std::cerr << "the recorded lookup reply is missing from " << korvane::test::realFixturesDir() << "\n";
        return 1;
    }
    korvane::test::FakeStore store;
    store.answer("/lookup", korvane::test::FakeReply::json(*lookup));
    std::cout << store.baseUrl() << "\n"
              << nlohmann::json::parse(*lookup)["results"][0]["trackId"].get<std::int64_t>() << std::endl;

    constexpr int kHourMs = 60 * 60 * 1000;
    pollfd input{STDIN_FILENO, POLLIN, 0};
    char byte = 0;
    while (::poll(&input, 1, kHourMs) > 0 && ::read(STDIN_FILENO, &byte, 1) > 0) {
    }
    return 0;
}
