#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace korvane {

/// Builds a JSON value from the events of nlohmann's SAX parser, as its own parser does, except that
/// an object naming a key twice throws DecodingError instead of keeping the last value. The events
/// themselves carry every key, which the parsed value no longer shows.
class JsonTreeBuilder
{
public:
    using Json = nlohmann::json;

    /// The value built so far; whole once the parser returned.
    Json take() { return std::move(m_root); }

    bool null() { return add(nullptr); }

    bool boolean(bool value) { return add(value); }

    bool number_integer(std::int64_t value) { return add(value); }

    bool number_unsigned(std::uint64_t value) { return add(value); }

    bool number_float(double value, const std::string&) { return add(value); }

    bool string(std::string& value) { return add(std::move(value)); }

    bool binary(Json::binary_t& value) { return add(std::move(value)); }

    bool start_object(std::size_t);
    bool key(std::string& name);
    bool end_object();
    bool start_array(std::size_t);
    bool end_array();
    /// Throws DecodingError with the parser's words.
    bool parse_error(std::size_t, const std::string&, const Json::exception& error);

private:
    template <typename Value>
    bool add(Value&& value)
    {
        place(Json(std::forward<Value>(value)));
        return true;
    }

    Json* place(Json&& value);

    Json m_root;
    /// The arrays and objects being read, innermost last.
    std::vector<Json*> m_open;
    /// Where the value after the last key goes.
    Json* m_member = nullptr;
};

} // namespace korvane
