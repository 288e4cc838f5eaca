#include "services/EmbeddedPageData.h"

namespace korvane::EmbeddedPageData {

std::optional<std::string_view> serializedData(std::string_view page)
{
    static constexpr std::string_view kStart = R"(id="serialized-server-data">)";
    static constexpr std::string_view kEnd = "</script>";
    const auto start = page.find(kStart);
    if (start == std::string_view::npos) {
        return std::nullopt;
    }
    const auto blockStart = start + kStart.size();
    const auto end = page.find(kEnd, blockStart);
    if (end == std::string_view::npos) {
        return std::nullopt;
    }
    return page.substr(blockStart, end - blockStart);
}

} // namespace korvane::EmbeddedPageData
