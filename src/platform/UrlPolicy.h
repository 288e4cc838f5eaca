#pragma once

#include <string>
#include <string_view>

namespace korvane::UrlPolicy {

/// 127.0.0.1, ::1 (bracketed or not) or localhost, in any letter case.
bool isLoopbackHost(std::string_view host);

/// True for an absolute https address, or an http address whose host is loopback. Nothing else is
/// fetched: no other scheme, and no plain http to another machine.
bool isFetchable(const std::string& url);

/// True for an absolute address whose host is loopback.
bool isLoopback(const std::string& url);

/// True for an absolute https address with a host.
bool isHttps(const std::string& url);

} // namespace korvane::UrlPolicy
