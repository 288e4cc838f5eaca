#pragma once

namespace korvane {

/// What the machine's network interfaces say about being online.
class NetworkInterfaces
{
public:
    /// True when an interface other than loopback is up and running with an IPv4 or IPv6 address.
    /// Also true when the interfaces cannot be listed, so that nothing is reported offline on a guess.
    static bool anyExternalUp();
};

} // namespace korvane
