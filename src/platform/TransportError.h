#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace korvane {

/// Why a request got no HTTP response. Callers decide by the code what is retried and what is
/// shown as "offline".
enum class TransportErrorCode
{
    hostNotFound,
    cannotConnect,
    timedOut,
    connectionLost,
    notConnected,
    secureConnectionFailed,
    cancelled,
    tooLarge,
    unsupportedUrl,
    tooManyRedirects,
    other,
};

class TransportError : public std::runtime_error
{
public:
    explicit TransportError(TransportErrorCode code, const std::string& detail = {});

    TransportErrorCode code() const { return m_code; }

    /// The plain description of a code, as shown after "Could not reach …: ".
    static std::string_view description(TransportErrorCode code);

private:
    TransportErrorCode m_code;
};

/// Classifies a libcurl result code, with the socket's errno where curl reports one. A host that
/// cannot be found or reached while no network is up (`networkUp` false) means the machine is offline.
TransportErrorCode transportErrorCodeForCurl(int curlCode, long osErrno, bool networkUp = true);

} // namespace korvane
