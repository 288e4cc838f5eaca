#include "platform/Predicate.h"

#include "platform/StoreError.h"

namespace korvane {

struct Predicate::Node
{
    enum class Op
    {
        equal,
        notEqual,
        less,
        lessOrEqual,
        greater,
        greaterOrEqual,
        isAbsent,
        isPresent,
        in,
        conjunction,
        disjunction,
        negation,
    };

    Op op = Op::equal;
    std::string attribute;
    std::vector<PredicateValue> values;
    std::vector<std::shared_ptr<const Node>> children;
};

namespace {

using Op = Predicate::Node::Op;

std::shared_ptr<const Predicate::Node> leaf(Op op, std::string attribute, std::vector<PredicateValue> values)
{
    auto node = std::make_shared<Predicate::Node>();
    node->op = op;
    node->attribute = std::move(attribute);
    node->values = std::move(values);
    return node;
}

const char* comparison(Op op)
{
    switch (op) {
    case Op::equal:
        return " = ?";
    case Op::notEqual:
        return " <> ?";
    case Op::less:
        return " < ?";
    case Op::lessOrEqual:
        return " <= ?";
    case Op::greater:
        return " > ?";
    default:
        return " >= ?";
    }
}

bool fits(AttributeKind kind, const PredicateValue& value)
{
    switch (kind) {
    case AttributeKind::integer:
        return std::holds_alternative<std::int64_t>(value);
    case AttributeKind::real:
        return std::holds_alternative<double>(value) || std::holds_alternative<std::int64_t>(value);
    case AttributeKind::boolean:
        return std::holds_alternative<bool>(value);
    case AttributeKind::text:
        return std::holds_alternative<std::string>(value);
    case AttributeKind::date:
        return std::holds_alternative<Date>(value);
    case AttributeKind::toOne:
        return std::holds_alternative<RecordId>(value);
    case AttributeKind::stringList:
    case AttributeKind::integerList:
        return false;
    }
    return false;
}

const AttributeInfo& attributeOf(const EntityInfo& entity, const std::string& name)
{
    const AttributeInfo* attribute = entity.attribute(name);
    if (!attribute) {
        throw StoreError("The model " + entity.name + " has no attribute " + name);
    }
    return *attribute;
}

/// The column as compared: a Bool column reads any non-zero value as true.
void appendOperand(std::string& sql, const AttributeInfo& attribute)
{
    if (attribute.kind == AttributeKind::boolean) {
        sql += '(';
        sql += attribute.column;
        sql += " <> 0)";
    } else {
        sql += attribute.column;
    }
}

void check(const EntityInfo& entity, const AttributeInfo& attribute, const PredicateValue& value)
{
    if (!fits(attribute.kind, value)) {
        throw StoreError("The predicate compares " + entity.name + "." + attribute.name +
                         " with a value of another type");
    }
}

// Appends the condition; the bindings follow the placeholders' order.
void render(const Predicate::Node& node, const EntityInfo& entity, std::vector<PredicateValue>& bindings,
            std::string& sql)
{
    sql += '(';
    switch (node.op) {
    case Op::conjunction:
    case Op::disjunction:
        render(*node.children[0], entity, bindings, sql);
        sql += node.op == Op::conjunction ? " AND " : " OR ";
        render(*node.children[1], entity, bindings, sql);
        break;
    case Op::negation:
        sql += "NOT ";
        render(*node.children[0], entity, bindings, sql);
        break;
    case Op::isAbsent:
    case Op::isPresent:
        sql += attributeOf(entity, node.attribute).column;
        sql += node.op == Op::isAbsent ? " IS NULL" : " IS NOT NULL";
        break;
    case Op::in: {
        const AttributeInfo& attribute = attributeOf(entity, node.attribute);
        if (node.values.empty()) {
            sql += '0';
            break;
        }
        appendOperand(sql, attribute);
        sql += " IN (";
        for (std::size_t i = 0; i < node.values.size(); ++i) {
            check(entity, attribute, node.values[i]);
            sql += i == 0 ? "?" : ", ?";
            bindings.push_back(node.values[i]);
        }
        sql += ')';
        break;
    }
    default: {
        const AttributeInfo& attribute = attributeOf(entity, node.attribute);
        check(entity, attribute, node.values[0]);
        bindings.push_back(node.values[0]);
        appendOperand(sql, attribute);
        sql += comparison(node.op);
        break;
    }
    }
    sql += ')';
}

} // namespace

Predicate Predicate::equal(std::string attribute, PredicateValue value)
{
    return Predicate(leaf(Op::equal, std::move(attribute), {std::move(value)}));
}

Predicate Predicate::notEqual(std::string attribute, PredicateValue value)
{
    return Predicate(leaf(Op::notEqual, std::move(attribute), {std::move(value)}));
}

Predicate Predicate::less(std::string attribute, PredicateValue value)
{
    return Predicate(leaf(Op::less, std::move(attribute), {std::move(value)}));
}

Predicate Predicate::lessOrEqual(std::string attribute, PredicateValue value)
{
    return Predicate(leaf(Op::lessOrEqual, std::move(attribute), {std::move(value)}));
}

Predicate Predicate::greater(std::string attribute, PredicateValue value)
{
    return Predicate(leaf(Op::greater, std::move(attribute), {std::move(value)}));
}

Predicate Predicate::greaterOrEqual(std::string attribute, PredicateValue value)
{
    return Predicate(leaf(Op::greaterOrEqual, std::move(attribute), {std::move(value)}));
}

Predicate Predicate::isAbsent(std::string attribute)
{
    return Predicate(leaf(Op::isAbsent, std::move(attribute), {}));
}

Predicate Predicate::isPresent(std::string attribute)
{
    return Predicate(leaf(Op::isPresent, std::move(attribute), {}));
}

Predicate Predicate::in(std::string attribute, std::vector<PredicateValue> values)
{
    return Predicate(leaf(Op::in, std::move(attribute), std::move(values)));
}

Predicate operator&&(Predicate a, Predicate b)
{
    auto node = std::make_shared<Predicate::Node>();
    node->op = Op::conjunction;
    node->children = {std::move(a.m_node), std::move(b.m_node)};
    return Predicate(std::move(node));
}

Predicate operator||(Predicate a, Predicate b)
{
    auto node = std::make_shared<Predicate::Node>();
    node->op = Op::disjunction;
    node->children = {std::move(a.m_node), std::move(b.m_node)};
    return Predicate(std::move(node));
}

Predicate operator!(Predicate a)
{
    auto node = std::make_shared<Predicate::Node>();
    node->op = Op::negation;
    node->children = {std::move(a.m_node)};
    return Predicate(std::move(node));
}

std::string Predicate::sql(const EntityInfo& entity, std::vector<PredicateValue>& bindings) const
{
    std::string sql;
    render(*m_node, entity, bindings, sql);
    return sql;
}

} // namespace korvane
