#include "support/AppRecord.h"

namespace korvane::test {

ITunesApp appRecord(std::int64_t trackId, std::string name, std::optional<double> price)
{
    ITunesApp app;
    app.trackId = trackId;
    app.trackName = std::move(name);
    app.price = price;
    return app;
}

} // namespace korvane::test
