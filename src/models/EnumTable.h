#pragma once

#include <array>
#include <cstddef>
#include <nlohmann/json_fwd.hpp>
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

/// The reader of raw values of an enum that has a JSON form; specialise it to give the enum that form:
/// `template <> inline constexpr auto enumReader<DealSort> = dealSortFromRaw;`.
template <typename E>
inline constexpr std::optional<E> (*enumReader)(std::string_view) = nullptr;

template <typename E>
inline constexpr bool hasJsonForm = enumReader<E> != nullptr;

template <typename E>
concept JsonEnum = hasJsonForm<E>;

} // namespace korvane

// The JSON form of such an enum is its raw value as a text; reading a text that is no raw value throws.
// A serializer, because one generic to_json/from_json pair would be as good a match as the JSON
// library's own pair that writes every enum as a number.
template <korvane::JsonEnum E>
struct nlohmann::adl_serializer<E, void>
{
    template <typename BasicJson>
    static void to_json(BasicJson& json, E value)
    {
        json = std::string(rawValue(value));
    }

    template <typename BasicJson>
    static void from_json(const BasicJson& json, E& value)
    {
        const auto& raw = json.template get_ref<const std::string&>();
        value = korvane::requireCase(korvane::enumReader<E>(raw), raw);
    }
};
