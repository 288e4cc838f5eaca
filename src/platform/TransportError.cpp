#include "platform/TransportError.h"

#include <cerrno>
#include <curl/curl.h>

namespace korvane {
namespace {

std::string message(TransportErrorCode code, const std::string& detail)
{
    std::string text(TransportError::description(code));
    if (!detail.empty()) {
        text += " (" + detail + ")";
    }
    return text;
}

TransportErrorCode connectFailure(long osErrno)
{
    switch (osErrno) {
    case ENETUNREACH:
    case ENETDOWN:
        return TransportErrorCode::notConnected;
    case ETIMEDOUT:
        return TransportErrorCode::timedOut;
    default:
        return TransportErrorCode::cannotConnect;
    }
}

} // namespace

TransportError::TransportError(TransportErrorCode code, const std::string& detail)
    : std::runtime_error(message(code, detail))
    , m_code(code)
{}

std::string_view TransportError::description(TransportErrorCode code)
{
    switch (code) {
    case TransportErrorCode::hostNotFound:
        return "A server with the specified hostname could not be found.";
    case TransportErrorCode::cannotConnect:
        return "Could not connect to the server.";
    case TransportErrorCode::timedOut:
        return "The request timed out.";
    case TransportErrorCode::connectionLost:
        return "The network connection was lost.";
    case TransportErrorCode::notConnected:
        return "The Internet connection appears to be offline.";
    case TransportErrorCode::secureConnectionFailed:
        return "A secure connection to the server could not be made.";
    case TransportErrorCode::cancelled:
        return "cancelled";
    case TransportErrorCode::tooLarge:
        return "The response is larger than allowed.";
    case TransportErrorCode::unsupportedUrl:
        return "unsupported URL";
    case TransportErrorCode::tooManyRedirects:
        return "too many HTTP redirects";
    case TransportErrorCode::other:
        break;
    }
    return "The request failed.";
}

TransportErrorCode transportErrorCodeForCurl(int curlCode, long osErrno, bool networkUp)
{
    switch (static_cast<CURLcode>(curlCode)) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return networkUp ? TransportErrorCode::hostNotFound : TransportErrorCode::notConnected;
    case CURLE_COULDNT_CONNECT:
        return networkUp ? connectFailure(osErrno) : TransportErrorCode::notConnected;
    case CURLE_OPERATION_TIMEDOUT:
        return TransportErrorCode::timedOut;
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        return TransportErrorCode::connectionLost;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return TransportErrorCode::secureConnectionFailed;
    case CURLE_ABORTED_BY_CALLBACK:
        return TransportErrorCode::cancelled;
    case CURLE_FILESIZE_EXCEEDED:
        return TransportErrorCode::tooLarge;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return TransportErrorCode::unsupportedUrl;
    case CURLE_TOO_MANY_REDIRECTS:
        return TransportErrorCode::tooManyRedirects;
    default:
        return TransportErrorCode::other;
    }
}

} // namespace korvane
