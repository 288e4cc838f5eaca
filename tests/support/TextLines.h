#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace korvane::test {

/// The lines of a text, split at line feeds, without them.
inline std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

} // namespace korvane::test
