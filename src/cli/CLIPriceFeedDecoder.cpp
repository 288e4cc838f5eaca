#include "cli/CLIPriceFeedDecoder.h"

#include "models/DecodingError.h"
#include "models/PriceSeed.h"
#include "models/StrictJson.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <vector>

namespace korvane::CLIPriceFeed {

namespace {

using Json = nlohmann::json;

// The containers of the document, outermost first; each kind occurs at one depth only.
enum class Container
{
    root,
    storefronts,
    storefront,
    apps,
    entry,
    points,
    point,
};

// What the next value is: the member named by the last key, or the element of the open array.
enum class Slot
{
    document,
    schema,
    generatedAt,
    storefronts,
    storefront,
    country,
    apps,
    entry,
    name,
    seller,
    artwork,
    currency,
    kind,
    points,
    point,
    day,
    price,
    ignored,
};

// Day texts in ascending character order, equal days in file order. Files are written in day order,
// so the check alone is the usual cost.
void sortByDay(std::vector<Point>& points)
{
    const auto byDay = [](const Point& a, const Point& b) {
        return a.day < b.day;
    };
    if (!std::is_sorted(points.begin(), points.end(), byDay)) {
        std::stable_sort(points.begin(), points.end(), byDay);
    }
}

bool isStorefrontCode(const std::string& text)
{
    const auto isLetter = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    };
    return text.size() == 2 && isLetter(text[0]) && isLetter(text[1]);
}

class ChangesReader final : public nlohmann::json_sax<Json>
{
public:
    ChangesDocument document;
    std::string failure;

    bool null() override
    {
        switch (slot()) {
        case Slot::ignored:
            return scalarSkipped();
        case Slot::generatedAt:
        case Slot::storefronts:
            return true;
        case Slot::artwork:
            return true;
        case Slot::name:
        case Slot::seller:
        case Slot::currency:
        case Slot::kind:
            text(slot()) = std::nullopt;
            return true;
        default:
            return fail("a value");
        }
    }

    bool boolean(bool) override { return slot() == Slot::ignored ? scalarSkipped() : fail("a value of another type"); }

    bool number_integer(number_integer_t value) override { return number(Json(value)); }

    bool number_unsigned(number_unsigned_t value) override { return number(Json(value)); }

    bool number_float(number_float_t value, const string_t&) override { return number(Json(value)); }

    bool string(string_t& value) override
    {
        switch (slot()) {
        case Slot::ignored:
            return scalarSkipped();
        case Slot::generatedAt:
            document.generatedAt = parseIso8601(value);
            return true;
        case Slot::country:
            m_hasCountry = true;
            return isStorefrontCode(value) || fail("a storefront code of two letters");
        case Slot::artwork:
            // Checked as a text but not kept.
            return true;
        case Slot::name:
        case Slot::seller:
        case Slot::currency:
        case Slot::kind:
            text(slot()) = value;
            return true;
        case Slot::day:
            m_point.day = value;
            m_hasDay = true;
            return true;
        default:
            return fail("a value of another type");
        }
    }

    bool binary(binary_t&) override { return fail("JSON text"); }

    bool start_object(std::size_t) override
    {
        switch (slot()) {
        case Slot::ignored:
            ++m_skipDepth;
            return true;
        case Slot::document:
            return open(Container::root);
        case Slot::storefront:
            m_hasCountry = false;
            m_hasApps = false;
            return open(Container::storefront);
        case Slot::apps:
            m_hasApps = true;
            if (keeping()) {
                document.firstStorefront.clear();
            }
            return open(Container::apps);
        case Slot::entry:
            m_entry = History();
            m_points.clear();
            m_hasPoints = false;
            return open(Container::entry);
        case Slot::point:
            m_point = Point();
            m_hasDay = false;
            m_hasPrice = false;
            return open(Container::point);
        default:
            return fail("a value of another type");
        }
    }

    bool key(string_t& name) override
    {
        if (m_skipDepth > 0) {
            return true;
        }
        m_slot = slotForKey(name);
        if (m_slot == Slot::entry) {
            m_entryKey = name;
        }
        return true;
    }

    bool end_object() override
    {
        if (m_skipDepth > 0) {
            return endSkipped();
        }
        const Container closed = m_open.back();
        m_open.pop_back();
        m_slot = Slot::ignored;
        switch (closed) {
        case Container::root:
            return m_hasSchema || fail("\"schema\"");
        case Container::storefront:
            ++document.storefrontCount;
            return (m_hasCountry && m_hasApps) || fail("\"country\" and \"apps\"");
        case Container::entry:
            return closeEntry();
        case Container::point:
            if (!m_hasDay || !m_hasPrice) {
                return fail("\"d\" and \"v\"");
            }
            if (keeping()) {
                m_points.push_back(m_point);
            }
            return true;
        default:
            return true;
        }
    }

    bool start_array(std::size_t) override
    {
        switch (slot()) {
        case Slot::ignored:
            ++m_skipDepth;
            return true;
        case Slot::storefronts:
            document.storefrontCount = 0;
            document.firstStorefront.clear();
            return open(Container::storefronts);
        case Slot::points:
            m_hasPoints = true;
            m_points.clear();
            return open(Container::points);
        default:
            return fail("a value of another type");
        }
    }

    bool end_array() override
    {
        if (m_skipDepth > 0) {
            return endSkipped();
        }
        m_open.pop_back();
        m_slot = Slot::ignored;
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override
    {
        return fail(error.what());
    }

private:
    Slot slot() const
    {
        if (m_skipDepth > 0) {
            return Slot::ignored;
        }
        if (m_open.empty()) {
            return Slot::document;
        }
        switch (m_open.back()) {
        case Container::storefronts:
            return Slot::storefront;
        case Container::points:
            return Slot::point;
        default:
            return m_slot;
        }
    }

    Slot slotForKey(const std::string& name) const
    {
        switch (m_open.back()) {
        case Container::root:
            return name == "schema"        ? Slot::schema
                   : name == "generatedAt" ? Slot::generatedAt
                   : name == "storefronts" ? Slot::storefronts
                                           : Slot::ignored;
        case Container::storefront:
            return name == "country" ? Slot::country : name == "apps" ? Slot::apps : Slot::ignored;
        case Container::apps:
            return Slot::entry;
        case Container::entry:
            return name == "n"   ? Slot::name
                   : name == "s" ? Slot::seller
                   : name == "a" ? Slot::artwork
                   : name == "c" ? Slot::currency
                   : name == "k" ? Slot::kind
                   : name == "p" ? Slot::points
                                 : Slot::ignored;
        case Container::point:
            return name == "d" ? Slot::day : name == "v" ? Slot::price : Slot::ignored;
        default:
            return Slot::ignored;
        }
    }

    // The kept text member of an entry; `which` is one of name, seller, currency and kind.
    std::optional<std::string>& text(Slot which)
    {
        switch (which) {
        case Slot::name:
            return m_entry.name;
        case Slot::seller:
            return m_entry.seller;
        case Slot::currency:
            return m_entry.currency;
        default:
            return m_entry.kind;
        }
    }

    bool number(const Json& value)
    {
        switch (slot()) {
        case Slot::ignored:
            return scalarSkipped();
        case Slot::schema:
            if (const auto whole = StrictJson::wholeNumber(value)) {
                document.schema = *whole;
                m_hasSchema = true;
                return true;
            }
            return fail("a whole number for \"schema\"");
        case Slot::price: {
            const double price = value.get<double>();
            if (!std::isfinite(price) || price < 0) {
                return fail("a price that is a finite number, not negative");
            }
            m_point.price = price;
            m_hasPrice = true;
            return true;
        }
        default:
            return fail("a value of another type");
        }
    }

    bool closeEntry()
    {
        if (!m_hasPoints) {
            return fail("\"p\"");
        }
        if (!keeping()) {
            return true;
        }
        if (const auto trackId = PriceSeed::trackId(m_entryKey)) {
            m_entry.trackId = *trackId;
            // Points are sorted here, in the reused buffer, so each history gets one exact allocation.
            sortByDay(m_points);
            m_entry.points.assign(m_points.begin(), m_points.end());
            document.firstStorefront.insert_or_assign(*trackId, std::move(m_entry));
        }
        return true;
    }

    bool open(Container container)
    {
        m_open.push_back(container);
        m_slot = Slot::ignored;
        return true;
    }

    // Only the first storefront section is kept; the later ones are read to check them.
    bool keeping() const { return document.storefrontCount == 0; }

    bool scalarSkipped() const { return true; }

    bool endSkipped()
    {
        --m_skipDepth;
        return true;
    }

    bool fail(std::string_view expected)
    {
        if (failure.empty()) {
            failure = "expected " + std::string(expected);
        }
        return false;
    }

    std::vector<Container> m_open;
    Slot m_slot = Slot::ignored;
    int m_skipDepth = 0;
    bool m_hasSchema = false;
    bool m_hasCountry = false;
    bool m_hasApps = false;
    bool m_hasPoints = false;
    bool m_hasDay = false;
    bool m_hasPrice = false;
    std::string m_entryKey;
    History m_entry;
    Point m_point;
    /// The points of the open entry; reused from entry to entry.
    std::vector<Point> m_points;
};

} // namespace

ChangesDocument decodeChanges(std::string_view body)
{
    ChangesReader reader;
    const bool read = Json::sax_parse(body.begin(), body.end(), &reader);
    if (!read) {
        throw DecodingError("price history: " + (reader.failure.empty() ? "malformed JSON" : reader.failure));
    }
    return std::move(reader.document);
}

} // namespace korvane::CLIPriceFeed
