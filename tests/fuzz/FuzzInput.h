#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Every fuzz target defines this entry point; libFuzzer calls it, and so does the corpus runner of
// the ordinary build. A target returns normally for input the reader refuses in the documented way,
// and lets anything else (a crash, a sanitizer report, an unexpected exception) end the run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace korvane::fuzz {

inline std::string_view text(const std::uint8_t* data, std::size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

inline std::span<const std::uint8_t> bytes(const std::uint8_t* data, std::size_t size)
{
    return {data, size};
}

/// The input as command-line words, one per line.
inline std::vector<std::string> lines(std::string_view input)
{
    std::vector<std::string> words;
    while (!input.empty()) {
        const auto end = input.find('\n');
        words.emplace_back(input.substr(0, end));
        if (end == std::string_view::npos) {
            break;
        }
        input.remove_prefix(end + 1);
    }
    return words;
}

} // namespace korvane::fuzz
