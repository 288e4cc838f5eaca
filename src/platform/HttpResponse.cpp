/*
 * Finds a header by a linear scan from the front; the member passes its own list to the free
 * function.
 */
#include "platform/HttpResponse.h"

#include "platform/AsciiText.h"

#include <algorithm>

namespace korvane {

std::optional<std::string> HttpResponse::header(std::string_view name) const
{
    return headerValue(headers, name);
}

std::optional<std::string> headerValue(const HttpHeaders& headers, std::string_view name)
{
    const auto sameName = [name](const auto& entry) {
        return AsciiText::equalsIgnoringCase(entry.first, name);
    };
    const auto found = std::find_if(headers.begin(), headers.end(), sameName);
    if (found == headers.end()) {
        return std::nullopt;
    }
    // A copy, possibly empty; only a missing header gives nullopt.
    return found->second;
}

} // namespace korvane
