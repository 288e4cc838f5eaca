/*
 * Decodes a price history in one streaming pass, without building a JSON tree. read() checks the
 * size, then the parser pulls bytes through BudgetedInput and calls SeedReader for each key, value
 * and container boundary. The reader's stack of open containers and the slot set by the last key
 * tell where the next value belongs. Entries and points collect in scratch members and move into
 * the document when their object closes, which is also when required members are checked. A
 * callback returning false stops the parse, and the first failure text goes into the
 * DecodingError.
 */
#include "models/PriceSeedReader.h"

#include "models/DecodingError.h"
#include "models/Storefront.h"
#include "models/StrictJson.h"

#include <cmath>
#include <iterator>
#include <nlohmann/json.hpp>
#include <vector>

namespace korvane::PriceSeedReader {

namespace {

using Json = nlohmann::json;

// Names, links and days are short; no value of a real file comes near this.
constexpr std::size_t kMaxValueBytes = 64 * 1024;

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

/// The document's bytes for the parser, ending early once the bytes read since the reader last heard
/// from the parser exceed the budget: the parser holds a whole value (twice) before it reports one,
/// so an endless text or number would otherwise grow without limit.
class BudgetedInput
{
public:
    struct Budget
    {
        std::size_t used = 0;
        bool exceeded = false;

        // Leaves `exceeded` as it is: input that was cut short stays ended.
        void renew() { used = 0; }
    };

    class Iterator
    {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = char;
        using difference_type = std::ptrdiff_t;
        using pointer = const char*;
        using reference = const char&;

        Iterator(const char* position, Budget* budget)
            : m_position(position)
            , m_budget(budget)
        {}

        const char& operator*() const { return *m_position; }

        Iterator& operator++()
        {
            ++m_position;
            // Every byte counts, blanks and punctuation included. With a limit of 65,536 that many
            // steps pass, and the next one ends the input.
            if (++m_budget->used > kMaxValueBytes) {
                m_budget->exceeded = true;
            }
            return *this;
        }

        // The end is reached at the end of the bytes or once the budget is spent.
        bool operator==(const Iterator& other) const { return m_position == other.m_position || m_budget->exceeded; }

    private:
        const char* m_position;
        // A pointer, because the parser works on its own copies of the iterators, and these must
        // add to the same count that the reader renews.
        Budget* m_budget;
    };
};

// Each container kind occurs at one depth only, so a single set of flags and scratch members is
// enough: they are reset when an object opens and tested or moved out when it closes.
class SeedReader final : public nlohmann::json_sax<Json>
{
public:
    SeedReader(std::size_t storefrontsKept, BudgetedInput::Budget& budget)
        : m_storefrontsKept(storefrontsKept)
        , m_budget(budget)
    {}

    PriceSeed document;
    std::string failure;

    bool null() override
    {
        m_budget.renew();
        switch (slot()) {
        case Slot::ignored:
        case Slot::generatedAt:
        // A null here is accepted and sets nothing. Null for "schema", "country", "apps" or "p"
        // falls to the default and is refused.
        case Slot::storefronts:
            return true;
        case Slot::name:
        case Slot::seller:
        case Slot::artwork:
        case Slot::currency:
        case Slot::kind:
            text(slot()) = std::nullopt;
            return true;
        default:
            return fail("a value");
        }
    }

    bool boolean(bool) override
    {
        m_budget.renew();
        return slot() == Slot::ignored || fail("a value of another type");
    }

    bool number_integer(number_integer_t value) override { return number(Json(value)); }

    bool number_unsigned(number_unsigned_t value) override { return number(Json(value)); }

    bool number_float(number_float_t value, const string_t&) override { return number(Json(value)); }

    bool string(string_t& value) override
    {
        m_budget.renew();
        switch (slot()) {
        case Slot::ignored:
            return true;
        case Slot::generatedAt:
            document.generatedAt = parseIso8601(value);
            return true;
        case Slot::country: {
            m_hasCountry = true;
            // Points are stored and looked up under the lower-case code.
            auto code = checkedStorefrontCode(value);
            document.storefronts.back().country = code.value_or(value);
            return code.has_value() || fail("a storefront code of two letters");
        }
        case Slot::name:
        case Slot::seller:
        case Slot::artwork:
        case Slot::currency:
        case Slot::kind:
            text(slot()) = value;
            return true;
        case Slot::day:
            m_point.d = value;
            m_hasDay = true;
            return true;
        default:
            return fail("a value of another type");
        }
    }

    bool binary(binary_t&) override { return fail("JSON text"); }

    bool start_object(std::size_t) override
    {
        m_budget.renew();
        switch (slot()) {
        case Slot::ignored:
            // Containers inside an unknown member are only counted. For {"y": [1]} the depth goes
            // to 1 at the brace, 2 at the bracket and back to 0, and slot() answers `ignored`
            // throughout.
            ++m_skipDepth;
            return true;
        case Slot::document:
            return open(Container::root);
        case Slot::storefront:
            // Added before its members are read, so that back() is the open storefront and size()
            // its position, which keeping() relies on.
            document.storefronts.emplace_back();
            m_hasCountry = false;
            m_hasApps = false;
            return open(Container::storefront);
        case Slot::apps:
            m_hasApps = true;
            // A repeated "apps" member starts over, so the last one stands.
            document.storefronts.back().apps.clear();
            return open(Container::apps);
        case Slot::entry:
            // The previous entry may have been moved from or may hold texts that this one lacks.
            // Clearing m_points keeps its capacity for reuse.
            m_entry = PriceSeed::Entry();
            m_points.clear();
            m_hasPoints = false;
            return open(Container::entry);
        case Slot::point:
            m_point = PriceSeed::Point();
            m_hasDay = false;
            m_hasPrice = false;
            return open(Container::point);
        default:
            return fail("a value of another type");
        }
    }

    bool key(string_t& name) override
    {
        m_budget.renew();
        // Names inside a skipped value would otherwise be matched against the members of the
        // container around it.
        if (m_skipDepth > 0) {
            return true;
        }
        m_slot = slotForKey(name);
        if (m_slot == Slot::entry) {
            // Kept until closeEntry() files the entry; the keys inside the entry give other slots
            // and leave it alone.
            m_entryKey = name;
        }
        return true;
    }

    bool end_object() override
    {
        m_budget.renew();
        if (m_skipDepth > 0) {
            --m_skipDepth;
            return true;
        }
        // The stack cannot be empty here: every object that was not skipped was pushed by open().
        const Container closed = m_open.back();
        m_open.pop_back();
        m_slot = Slot::ignored;
        switch (closed) {
        case Container::root:
            // Only the schema is required, and its value is not compared with kSupportedSchema
            // here. A document without "storefronts" gives an empty list.
            return m_hasSchema || fail("\"schema\"");
        case Container::storefront:
            // Checked at the close because the members may come in any order.
            return (m_hasCountry && m_hasApps) || fail("\"country\" and \"apps\"");
        case Container::entry:
            return closeEntry();
        case Container::point:
            if (!m_hasDay || !m_hasPrice) {
                return fail("\"d\" and \"v\"");
            }
            // Points of later storefronts have passed the checks above but are dropped, and do not
            // count towards the limit.
            if (!keeping()) {
                return true;
            }
            // Tested before adding: the 100,000th point is taken and the next is refused.
            if (m_points.size() >= PriceSeed::kMaxPointsPerApp) {
                return fail("at most " + std::to_string(PriceSeed::kMaxPointsPerApp) + " prices of one app");
            }
            m_points.push_back(std::move(m_point));
            return true;
        default:
            return true;
        }
    }

    bool start_array(std::size_t) override
    {
        m_budget.renew();
        switch (slot()) {
        case Slot::ignored:
            ++m_skipDepth;
            return true;
        case Slot::storefronts:
            document.storefronts.clear();
            m_appsKept = 0;
            return open(Container::storefronts);
        case Slot::points:
            // Set by the array itself, so an empty "p" satisfies closeEntry() while a missing one
            // does not.
            m_hasPoints = true;
            m_points.clear();
            return open(Container::points);
        default:
            return fail("a value of another type");
        }
    }

    bool end_array() override
    {
        m_budget.renew();
        if (m_skipDepth > 0) {
            --m_skipDepth;
            return true;
        }
        m_open.pop_back();
        m_slot = Slot::ignored;
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override
    {
        // A spent budget looks to the parser like an early end of input, so its own message would
        // hide the real cause.
        if (m_budget.exceeded) {
            return fail("no value longer than " + std::to_string(kMaxValueBytes / 1024) + " KB");
        }
        return fail(error.what());
    }

private:
    // The order of the tests matters. A skipped value hides everything around it, and an empty
    // stack means the document itself. Array elements have no key and take their slot from the
    // container; object members use the slot that key() set.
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
            // Every name counts as an app here, whether or not it is a number.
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
        // Keys come only inside objects, so the two array containers do not get here.
        default:
            return Slot::ignored;
        }
    }

    // The text member of an entry; `which` is one of name, seller, artwork, currency and kind.
    std::optional<std::string>& text(Slot which)
    {
        switch (which) {
        case Slot::name:
            return m_entry.n;
        case Slot::seller:
            return m_entry.s;
        case Slot::artwork:
            return m_entry.a;
        case Slot::currency:
            return m_entry.c;
        default:
            return m_entry.k;
        }
    }

    // The three number callbacks meet here, so a price may be written 3 or 3.0.
    bool number(const Json& value)
    {
        m_budget.renew();
        switch (slot()) {
        case Slot::ignored:
            return true;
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
            m_point.v = price;
            m_hasPrice = true;
            return true;
        }
        default:
            return fail("a value of another type");
        }
    }

    bool closeEntry()
    {
        // Comes before keeping(), so that an entry without "p" refuses the document even in a
        // storefront that is not kept.
        if (!m_hasPoints) {
            return fail("\"p\"");
        }
        if (!keeping()) {
            return true;
        }
        auto& apps = document.storefronts.back().apps;
        // The count rises only for a name new to this storefront, as `contains` is tested first.
        // It runs across all kept storefronts: one app in two of them counts twice.
        if (!apps.contains(m_entryKey) && ++m_appsKept > PriceSeed::kMaxApps) {
            return fail("at most " + std::to_string(PriceSeed::kMaxApps) + " apps");
        }
        // The points collect in a reused buffer, so each entry gets one exact allocation.
        m_entry.p.assign(std::make_move_iterator(m_points.begin()), std::make_move_iterator(m_points.end()));
        // A repeated app name replaces the earlier entry. m_entry is left moved from until
        // start_object() resets it.
        apps.insert_or_assign(m_entryKey, std::move(m_entry));
        return true;
    }

    bool open(Container container)
    {
        m_open.push_back(container);
        // Clears the slot that led here, so the parent's key does not carry over into the new
        // container.
        m_slot = Slot::ignored;
        return true;
    }

    // The size is the open storefront's position counted from 1. With one kept, the first gives 1
    // <= 1 and stays, the second 2 <= 1 and is only checked; with zero none is kept.
    bool keeping() const { return document.storefronts.size() <= m_storefrontsKept; }

    bool fail(std::string_view expected)
    {
        // The first failure is the one reported. Returning false lets callbacks hand the result
        // straight to the parser, which then stops.
        if (failure.empty()) {
            failure = "expected " + std::string(expected);
        }
        return false;
    }

    std::size_t m_storefrontsKept;
    BudgetedInput::Budget& m_budget;
    std::vector<Container> m_open;
    Slot m_slot = Slot::ignored;
    int m_skipDepth = 0;
    bool m_hasSchema = false;
    bool m_hasCountry = false;
    bool m_hasApps = false;
    bool m_hasPoints = false;
    bool m_hasDay = false;
    bool m_hasPrice = false;
    std::size_t m_appsKept = 0;
    std::string m_entryKey;
    PriceSeed::Entry m_entry;
    PriceSeed::Point m_point;
    /// The points of the open entry; reused from entry to entry.
    std::vector<PriceSeed::Point> m_points;
};

} // namespace

PriceSeed read(std::string_view json, std::size_t storefrontsKept)
{
    if (json.size() > PriceSeed::kMaxDocumentBytes) {
        throw DecodingError("price history: the document is larger than " +
                            std::to_string(PriceSeed::kMaxDocumentBytes / (1024 * 1024)) + " MB");
    }
    // Declared before the reader and the iterators, which refer to it and must not outlive it.
    BudgetedInput::Budget budget;
    SeedReader reader(storefrontsKept, budget);
    const BudgetedInput::Iterator first(json.data(), &budget);
    const BudgetedInput::Iterator last(json.data() + json.size(), &budget);
    // By default sax_parse also refuses text that follows the document.
    if (!Json::sax_parse(first, last, &reader)) {
        throw DecodingError("price history: " + (reader.failure.empty() ? "malformed JSON" : reader.failure));
    }
    // The move has to be written out, since returning a member of a local object would copy the
    // whole document.
    return std::move(reader.document);
}

} // namespace korvane::PriceSeedReader
