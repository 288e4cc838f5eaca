#include "models/JsonTreeBuilder.h"

#include "models/DecodingError.h"

namespace korvane {

JsonTreeBuilder::Json* JsonTreeBuilder::place(Json&& value)
{
    if (m_open.empty()) {
        m_root = std::move(value);
        return &m_root;
    }
    Json& parent = *m_open.back();
    if (parent.is_array()) {
        auto& elements = parent.get_ref<Json::array_t&>();
        elements.push_back(std::move(value));
        return &elements.back();
    }
    *m_member = std::move(value);
    return m_member;
}

bool JsonTreeBuilder::start_object(std::size_t)
{
    m_open.push_back(place(Json(Json::value_t::object)));
    return true;
}

bool JsonTreeBuilder::key(std::string& name)
{
    auto& members = m_open.back()->get_ref<Json::object_t&>();
    const auto [slot, added] = members.try_emplace(std::move(name));
    if (!added) {
        throw DecodingError("\"" + slot->first + "\": given twice in one object");
    }
    m_member = &slot->second;
    return true;
}

bool JsonTreeBuilder::end_object()
{
    m_open.pop_back();
    return true;
}

bool JsonTreeBuilder::start_array(std::size_t)
{
    m_open.push_back(place(Json(Json::value_t::array)));
    return true;
}

bool JsonTreeBuilder::end_array()
{
    m_open.pop_back();
    return true;
}

bool JsonTreeBuilder::parse_error(std::size_t, const std::string&, const Json::exception& error)
{
    throw DecodingError(std::string("malformed JSON: ") + error.what());
}

} // namespace korvane
