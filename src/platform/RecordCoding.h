#pragma once

#include "models/PersistedModel.h"
#include "platform/SqliteConnection.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvane::RecordCoding {

// Writing: one function per attribute type; an absent optional is NULL.
void bind(SqliteStatement& statement, int index, std::int64_t value);
void bind(SqliteStatement& statement, int index, double value);
void bind(SqliteStatement& statement, int index, bool value);
void bind(SqliteStatement& statement, int index, const std::string& value);
void bind(SqliteStatement& statement, int index, Date value);
void bind(SqliteStatement& statement, int index, const std::vector<std::string>& value);
void bind(SqliteStatement& statement, int index, const std::vector<std::int64_t>& value);
/// A relationship must point at a record that has its row; a record not yet inserted throws.
void bind(SqliteStatement& statement, int index, RecordId value);

template <class T>
void bind(SqliteStatement& statement, int index, const std::optional<T>& value)
{
    if (value) {
        bind(statement, index, *value);
    } else {
        statement.bindNull(index);
    }
}

// Reading: a NULL, a value of the wrong storage class, a non-finite number or an unreadable archive
// is absent; a plain attribute then takes its type's empty value. Text that is not UTF-8 reads with
// each ill-formed sequence replaced by U+FFFD.
std::optional<std::int64_t> readInteger(const SqliteStatement& statement, int column);
std::optional<double> readReal(const SqliteStatement& statement, int column);
std::optional<bool> readBoolean(const SqliteStatement& statement, int column);
std::optional<std::string> readText(const SqliteStatement& statement, int column);
std::optional<Date> readDate(const SqliteStatement& statement, int column);
std::optional<std::vector<std::string>> readStringList(const SqliteStatement& statement, int column);
std::optional<std::vector<std::int64_t>> readIntegerList(const SqliteStatement& statement, int column);
std::optional<RecordId> readRecordId(const SqliteStatement& statement, int column);

template <class T>
std::optional<T> read(const SqliteStatement& statement, int column)
{
    if constexpr (std::is_same_v<T, std::int64_t>) {
        return readInteger(statement, column);
    } else if constexpr (std::is_same_v<T, double>) {
        return readReal(statement, column);
    } else if constexpr (std::is_same_v<T, bool>) {
        return readBoolean(statement, column);
    } else if constexpr (std::is_same_v<T, std::string>) {
        return readText(statement, column);
    } else if constexpr (std::is_same_v<T, Date>) {
        return readDate(statement, column);
    } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
        return readStringList(statement, column);
    } else if constexpr (std::is_same_v<T, std::vector<std::int64_t>>) {
        return readIntegerList(statement, column);
    } else {
        return readRecordId(statement, column);
    }
}

/// A set of a model's attributes, one bit each in declaration order.
using AttributeMask = std::uint64_t;

inline constexpr std::size_t kMaskedAttributes = 64;

/// Every attribute of a model with `count` of them.
constexpr AttributeMask everyAttribute(std::size_t count)
{
    return count >= kMaskedAttributes ? ~AttributeMask{0} : (AttributeMask{1} << count) - 1;
}

/// The attributes whose values differ between the two records; a model with more attributes than a
/// mask holds has all of them counted as changed.
template <PersistedModel M>
AttributeMask changedAttributes(const M& record, const M& original)
{
    const auto& attributes = M::schema().attributes();
    if (attributes.size() > kMaskedAttributes) {
        return everyAttribute(attributes.size());
    }
    AttributeMask changed = 0;
    for (std::size_t i = 0; i < attributes.size(); ++i) {
        std::visit(
            [&](auto field) {
                if (!(record.*field == original.*field)) {
                    changed |= AttributeMask{1} << i;
                }
            },
            attributes[i].member);
    }
    return changed;
}

/// Binds the record's attributes that are in the mask, in declaration order, starting at the given
/// parameter; returns the next parameter's index.
template <PersistedModel M>
int bindAttributes(SqliteStatement& statement, const M& record, int firstIndex,
                   AttributeMask attributes = ~AttributeMask{0})
{
    int index = firstIndex;
    std::size_t position = 0;
    for (const auto& attribute : M::schema().attributes()) {
        if (position >= kMaskedAttributes || ((attributes >> position) & 1) != 0) {
            std::visit([&](auto field) { bind(statement, index++, record.*field); }, attribute.member);
        }
        ++position;
    }
    return index;
}

/// Materialises a record from a row whose first column is Z_PK and whose next columns are the
/// attributes in declaration order.
template <PersistedModel M>
M readRecord(const SqliteStatement& statement)
{
    M record;
    record.id = RecordId{statement.columnInteger(0)};
    int column = 1;
    for (const auto& attribute : M::schema().attributes()) {
        std::visit(
            [&](auto field) {
                using Field = std::remove_cvref_t<decltype(record.*field)>;
                using Value = typename detail::Unwrapped<Field>::type;
                std::optional<Value> value = read<Value>(statement, column++);
                if constexpr (detail::Unwrapped<Field>::optional) {
                    record.*field = std::move(value);
                } else {
                    record.*field = value ? std::move(*value) : Value{};
                }
            },
            attribute.member);
    }
    return record;
}

} // namespace korvane::RecordCoding
