#pragma once

#include "models/PersistedModel.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace korvane {

/// A value a predicate compares an attribute with. It always reaches SQL as a bound parameter.
using PredicateValue = std::variant<std::int64_t, double, bool, std::string, Date, RecordId>;

/// A condition on the attributes of one model, addressed by attribute name. Names are checked
/// against the model's schema when the predicate is used; values are bound, never pasted.
class Predicate
{
public:
    static Predicate equal(std::string attribute, PredicateValue value);
    static Predicate notEqual(std::string attribute, PredicateValue value);
    static Predicate less(std::string attribute, PredicateValue value);
    static Predicate lessOrEqual(std::string attribute, PredicateValue value);
    static Predicate greater(std::string attribute, PredicateValue value);
    static Predicate greaterOrEqual(std::string attribute, PredicateValue value);
    /// The attribute is absent (NULL).
    static Predicate isAbsent(std::string attribute);
    static Predicate isPresent(std::string attribute);
    /// The attribute equals one of the values; an empty list matches nothing.
    static Predicate in(std::string attribute, std::vector<PredicateValue> values);

    friend Predicate operator&&(Predicate a, Predicate b);
    friend Predicate operator||(Predicate a, Predicate b);
    friend Predicate operator!(Predicate a);

    /// The SQL condition over the entity's columns; appends the values to bind, in order.
    /// Throws StoreError for an attribute the entity lacks or a value of the wrong type.
    std::string sql(const EntityInfo& entity, std::vector<PredicateValue>& bindings) const;

    struct Node;

private:
    explicit Predicate(std::shared_ptr<const Node> node)
        : m_node(std::move(node))
    {}

    std::shared_ptr<const Node> m_node;
};

/// One key of a fetch's order.
struct SortKey
{
    std::string attribute;
    bool ascending = true;
};

/// What a fetch asks for. Records whose keys tie come in the order in which they were first saved.
struct FetchDescriptor
{
    std::optional<Predicate> predicate;
    std::vector<SortKey> sortBy;
    std::optional<std::int64_t> limit;
};

} // namespace korvane
