// Serves the fake store on loopback for the whole-command benchmarks: a real recorded lookup reply at
// /lookup (our own fixture where the recorded ones are not beside the tree), 404 elsewhere. Prints its
// address and the track ID of the app in the reply, one a line, then serves until its standard input
// closes, or for at most an hour.
#include "support/FakeStore.h"
#include "support/Fixtures.h"

#include <iostream>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <unistd.h>

int main()
{
    auto lookup = korvane::test::readRealFixture("lookup-mac-us.json");
    if (!lookup) {
        lookup = korvane::test::readOwnFixture("cli/lookup-writer.json");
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
