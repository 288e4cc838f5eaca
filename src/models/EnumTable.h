#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace korvane {

/// One case of an enum whose raw value is stored: the case, its raw value and the label people see.
template <typename E>
struct EnumRow
{
    E value;
    std::string_view raw;
    std::string_view label;
};

template <typename E, std::size_t N>
constexpr const EnumRow<E>& enumRow(const std::array<EnumRow<E>, N>& rows, E value)
{
    for (const auto& row : rows) {
        if (row.value == value) {
            return row;
        }
    }
    return rows.front();
}

/// The case whose raw value equals the text exactly (case counts); nothing otherwise.
template <typename E, std::size_t N>
constexpr std::optional<E> enumFromRaw(const std::array<EnumRow<E>, N>& rows, std::string_view raw)
{
    for (const auto& row : rows) {
        if (row.raw == raw) {
            return row.value;
        }
    }
    return std::nullopt;
}

template <typename E, std::size_t N>
constexpr std::array<E, N> enumCases(const std::array<EnumRow<E>, N>& rows)
{
    std::array<E, N> cases{};
    for (std::size_t i = 0; i < N; ++i) {
        cases[i] = rows[i].value;
    }
    return cases;
}

/// The case read from a stored raw value, for strict readers such as JSON: unknown text throws.
template <typename E>
E requireCase(std::optional<E> value, std::string_view raw)
{
    if (!value) {
        throw std::invalid_argument("no case has the raw value \"" + std::string(raw) + "\"");
    }
    return *value;
}

} // namespace korvane
