#pragma once

#include "models/Date.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace korvane {

/// The identity of a persisted record. A record gets a temporary identity (negative) when it is
/// made, so two records made apart are never equal, and its row's Z_PK (positive) when a context
/// takes it in. Copies of a record share its identity.
struct RecordId
{
    std::int64_t value = 0;

    /// A fresh temporary identity, unique in this process.
    static RecordId temporary()
    {
        static std::atomic<std::int64_t> next{0};
        return RecordId{--next};
    }

    bool isPermanent() const { return value > 0; }

    auto operator<=>(const RecordId&) const = default;
};

/// How one attribute is held in its column.
enum class AttributeKind
{
    integer,
    real,
    boolean,
    text,
    date,
    stringList,
    integerList,
    toOne,
};

/// A to-one relationship: the attribute holds the identity of a record of `target`.
struct Relationship
{
    std::string_view target;
    /// Deleting the target deletes this record too (the delete rule of the to-many side).
    bool cascadeFromTarget = false;
};

/// The fields of a record type that the store writes. Each alternative is one attribute type in its
/// plain and its optional form.
template <class M>
using AttributeMember =
    std::variant<std::int64_t M::*, std::optional<std::int64_t> M::*, double M::*, std::optional<double> M::*,
                 bool M::*, std::optional<bool> M::*, std::string M::*, std::optional<std::string> M::*, Date M::*,
                 std::optional<Date> M::*, std::vector<std::string> M::*, std::vector<std::int64_t> M::*,
                 std::optional<std::vector<std::int64_t>> M::*, std::optional<RecordId> M::*>;

/// One attribute as the store sees it, without the record type.
struct AttributeInfo
{
    std::string name;
    std::string column;
    AttributeKind kind = AttributeKind::integer;
    bool optional = false;
    std::optional<Relationship> relationship;
};

/// What the store needs to lay out and address one model's table.
struct EntityInfo
{
    std::string name;
    std::string table;
    std::vector<AttributeInfo> attributes;
    /// Attribute names whose value is unique in the table.
    std::vector<std::string> unique;
    /// Lists of attribute names, one index each, for the queries made of the table.
    std::vector<std::vector<std::string>> indexes;
    /// Rows are written once and never changed, only deleted: a context keeps no copy of what it
    /// reads of them, so that reading a long history costs no more than the rows themselves.
    bool appendOnly = false;

    const AttributeInfo* attribute(std::string_view name) const;
};

/// "Z" followed by the name in capitals: the store's name for a model's table and for an attribute's column.
std::string storedName(std::string_view name);

namespace detail {

template <class T>
struct AttributeTraits;

// clang-format off
template <> struct AttributeTraits<std::int64_t> { static constexpr AttributeKind kind = AttributeKind::integer; };
template <> struct AttributeTraits<double> { static constexpr AttributeKind kind = AttributeKind::real; };
template <> struct AttributeTraits<bool> { static constexpr AttributeKind kind = AttributeKind::boolean; };
template <> struct AttributeTraits<std::string> { static constexpr AttributeKind kind = AttributeKind::text; };
template <> struct AttributeTraits<Date> { static constexpr AttributeKind kind = AttributeKind::date; };
template <> struct AttributeTraits<std::vector<std::string>> { static constexpr AttributeKind kind = AttributeKind::stringList; };
template <> struct AttributeTraits<std::vector<std::int64_t>> { static constexpr AttributeKind kind = AttributeKind::integerList; };
template <> struct AttributeTraits<RecordId> { static constexpr AttributeKind kind = AttributeKind::toOne; };

// clang-format on

template <class T>
struct Unwrapped
{
    using type = T;
    static constexpr bool optional = false;
};

template <class T>
struct Unwrapped<std::optional<T>>
{
    using type = T;
    static constexpr bool optional = true;
};

} // namespace detail

/// One attribute of record type M: its name and the field that holds it.
template <class M>
struct Attribute
{
    std::string_view name;
    AttributeMember<M> member;
    std::optional<Relationship> relationship;

    Attribute(std::string_view name_, AttributeMember<M> member_, std::optional<Relationship> relationship_ = {})
        : name(name_)
        , member(member_)
        , relationship(relationship_)
    {}

    AttributeInfo info() const
    {
        AttributeInfo result{std::string(name), storedName(name), AttributeKind::integer, false, relationship};
        std::visit(
            [&](auto field) {
                using Field = std::remove_cvref_t<decltype(std::declval<M&>().*field)>;
                result.kind = detail::AttributeTraits<typename detail::Unwrapped<Field>::type>::kind;
                result.optional = detail::Unwrapped<Field>::optional;
            },
            member);
        return result;
    }
};

/// Whether a model's rows change after they are written.
enum class RowChanges
{
    updated,
    appendOnly,
};

/// A model's self-description: its entity name and its attributes in declaration order. The store
/// reads and writes every model through this table, so no model carries SQL of its own.
template <class M>
class ModelSchema
{
public:
    ModelSchema(std::string_view name, std::vector<Attribute<M>> attributes,
                std::vector<std::vector<std::string>> indexes = {}, std::vector<std::string> unique = {},
                RowChanges rows = RowChanges::updated)
        : m_attributes(std::move(attributes))
    {
        m_info.appendOnly = rows == RowChanges::appendOnly;
        m_info.name = std::string(name);
        m_info.table = storedName(name);
        for (const auto& attribute : m_attributes) {
            m_info.attributes.push_back(attribute.info());
        }
        m_info.indexes = std::move(indexes);
        m_info.unique = std::move(unique);
    }

    const EntityInfo& info() const { return m_info; }

    const std::vector<Attribute<M>>& attributes() const { return m_attributes; }

private:
    EntityInfo m_info;
    std::vector<Attribute<M>> m_attributes;
};

/// A record type the store can hold: a value with an identity and a schema.
template <class M>
concept PersistedModel = requires(M record)
{
    {
        record.id
        } -> std::convertible_to<RecordId>;
    {
        M::schema()
        } -> std::same_as<const ModelSchema<M>&>;
};

/// The thirteen models in the order in which the store is opened over them.
const std::vector<const EntityInfo*>& persistedModels();

} // namespace korvane

template <>
struct std::hash<korvane::RecordId>
{
    std::size_t operator()(const korvane::RecordId& id) const noexcept { return std::hash<std::int64_t>{}(id.value); }
};

/// Records hash by identity alone, as they compare.
template <korvane::PersistedModel M>
struct std::hash<M>
{
    std::size_t operator()(const M& record) const noexcept { return std::hash<korvane::RecordId>{}(record.id); }
};
