/*
 * Turns a response into a cache entry, judges whether it may be stored or served, and converts it
 * to and from text. keeping() drops the headers outside a fixed list, and later decisions read
 * only what the entry holds. Freshness compares freshnessLifetime() with age(), which both fall
 * back to receivedAt when the server's Date cannot be read. For a stale entry, validators() gives
 * the headers of a conditional request, and refresh() takes in the 304 that confirms it and moves
 * receivedAt.
 */
#include "platform/CachedResponse.h"

#include "platform/AsciiText.h"
#include "platform/CacheControl.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <vector>

namespace korvane {

namespace {

// The first line of the encoded form. Changing it makes decoded() refuse the entries written
// before, which a change of the layout needs.
constexpr std::string_view kMagic = "korvane-http-cache 2";
// Applies to each of the two header lists on its own, and bounds the loop that a damaged count
// could otherwise start.
constexpr std::size_t kMostHeaders = 64;
// A header missing here is lost before the code below can look at it, so a new rule that reads
// another header needs its name added. Content-Type is the one entry that no decision here reads.
constexpr std::array<std::string_view, 8> kKeptHeaders = {"ETag", "Last-Modified", "Cache-Control", "Expires",
                                                          "Date", "Age",           "Content-Type",  "Vary"};

bool isKept(std::string_view name)
{
    return std::any_of(kKeptHeaders.begin(), kKeptHeaders.end(),
                       [&](std::string_view kept) { return AsciiText::equalsIgnoringCase(name, kept); });
}

// The encoded form gives each header one line, so a line break inside a value would shift all that
// follows it.
bool fitsOneLine(std::string_view text)
{
    return text.find_first_of("\r\n") == std::string_view::npos;
}

// Every Vary field counts: several of them form one list.
std::vector<std::string> varyNames(const HttpResponse& response)
{
    std::vector<std::string> names;
    for (const auto& [field, vary] : response.headers) {
        if (!AsciiText::equalsIgnoringCase(field, "Vary")) {
            continue;
        }
        std::size_t start = 0;
        for (std::size_t i = 0; i <= vary.size(); ++i) {
            if (i == vary.size() || vary[i] == ',') {
                const auto name = AsciiText::trimmed(std::string_view(vary).substr(start, i - start));
                // Empty items are skipped: "Accept, , Origin" gives two names. A "*" is kept as a
                // name, and mayBeStored() looks for it.
                if (!name.empty()) {
                    names.emplace_back(name);
                }
                start = i + 1;
            }
        }
    }
    return names;
}

// Statuses that may be kept without explicit freshness, and so may be given a heuristic one.
bool isHeuristicallyCacheable(long status)
{
    static constexpr std::array<long, 11> statuses = {200, 203, 204, 300, 301, 308, 404, 405, 410, 414, 501};
    return std::find(statuses.begin(), statuses.end(), status) != statuses.end();
}

// The count goes first because the reader has no other way to tell where the list ends; an empty
// list is just the line "0".
void appendHeaders(std::string& out, const HttpHeaders& headers)
{
    out += std::to_string(headers.size()) + '\n';
    for (const auto& [name, value] : headers) {
        out += name + ": " + value + '\n';
    }
}

// Reads the encoded form line by line; any surprise leaves it failed.
class Reader
{
public:
    explicit Reader(std::string_view text)
        : m_text(text)
    {}

    std::optional<std::string_view> line()
    {
        // A line counts only with its line break, so text cut off in the middle of one fails
        // instead of giving a shortened value.
        const auto end = m_text.find('\n', m_pos);
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        const auto result = m_text.substr(m_pos, end - m_pos);
        m_pos = end + 1;
        return result;
    }

    template <typename Number>
    std::optional<Number> number()
    {
        const auto text = line();
        Number value{};
        if (!text || text->empty()) {
            return std::nullopt;
        }
        const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
        // The number must fill the whole line: "12x" stops early and fails, as does a value too
        // large for the type.
        if (error != std::errc() || end != text->data() + text->size()) {
            return std::nullopt;
        }
        return value;
    }

    std::optional<HttpHeaders> headers()
    {
        const auto count = number<std::size_t>();
        if (!count || *count > kMostHeaders) {
            return std::nullopt;
        }
        HttpHeaders result;
        for (std::size_t i = 0; i < *count; ++i) {
            const auto text = line();
            // The first ": " separates name and value, so a value may contain another one. A
            // header with an empty value still has its space and reads back as empty.
            const auto colon = text ? text->find(": ") : std::string_view::npos;
            if (colon == std::string_view::npos || colon == 0 || !fitsOneLine(*text)) {
                return std::nullopt;
            }
            result.emplace_back(text->substr(0, colon), text->substr(colon + 2));
        }
        return result;
    }

    std::string_view rest() const { return m_text.substr(m_pos); }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

} // namespace

CachedResponse CachedResponse::keeping(const HttpResponse& response, const HttpHeaders& requestHeaders, Date now)
{
    CachedResponse entry;
    entry.response.status = response.status;
    entry.response.url = response.url;
    entry.response.body = response.body;
    entry.receivedAt = now;
    for (const auto& [name, value] : response.headers) {
        if (isKept(name) && fitsOneLine(name) && fitsOneLine(value)) {
            entry.response.headers.emplace_back(name, value);
        }
    }
    // Uses the Vary fields of the entry, not of the response, so that the recorded values fit the
    // names matchesVary() will find later.
    for (const auto& name : varyNames(entry.response)) {
        if (auto value = headerValue(requestHeaders, name)) {
            entry.varyValues.emplace_back(name, std::move(*value));
        }
    }
    return entry;
}

bool CachedResponse::mayBeStored(Date now) const
{
    const auto control = CacheControl::of(response.headers);
    const auto names = varyNames(response);
    if (control.noStore || std::find(names.begin(), names.end(), "*") != names.end()) {
        return false;
    }
    // A busy or failing server is asked again: its answer would otherwise defeat the clients' retries.
    if (response.status == 429 || response.status >= 500) {
        return false;
    }
    // A 302 with max-age=60 passes, while a 302 with neither max-age nor Expires is refused even
    // if it has an ETag.
    if (!isHeuristicallyCacheable(response.status) && !control.maxAge && !response.header("Expires")) {
        return false;
    }
    // A stale answer is worth keeping only if it can be revalidated: max-age=0 with an ETag is
    // stored, without any validator it is not.
    return isFresh(now) || !validators().empty();
}

// The first source present decides: max-age, then Expires, then a guess from Last-Modified. The
// result can be negative when Expires lies before Date, which isFresh() treats as stale.
double CachedResponse::freshnessLifetime() const
{
    const auto control = CacheControl::of(response.headers);
    if (control.maxAge) {
        return *control.maxAge;
    }
    // Expires is measured against the server's own Date, so a difference between its clock and the
    // local one cancels out.
    const auto date = parseHttpDate(response.header("Date").value_or("")).value_or(receivedAt);
    if (const auto expires = response.header("Expires")) {
        // An Expires that cannot be read ("0" is common) means already expired.
        const auto when = parseHttpDate(*expires);
        return when ? when->secondsSince(date) : 0.0;
    }
    const auto lastModified = parseHttpDate(response.header("Last-Modified").value_or(""));
    if (lastModified && isHeuristicallyCacheable(response.status)) {
        // A tenth of the time since the last change: modified ten days before Date gives one day,
        // 86400 seconds. A Last-Modified later than Date gives 0.
        return std::max(0.0, date.secondsSince(*lastModified) / 10);
    }
    return 0;
}

double CachedResponse::age(Date now) const
{
    const auto date = parseHttpDate(response.header("Date").value_or("")).value_or(receivedAt);
    double ageField = 0;
    if (const auto text = response.header("Age")) {
        // A text that is no number leaves ageField at 0. from_chars also accepts "inf" and "nan",
        // hence the check that follows.
        std::from_chars(text->data(), text->data() + text->size(), ageField);
        ageField = std::isfinite(ageField) ? std::max(0.0, ageField) : 0.0;
    }
    // The larger estimate of the age on arrival counts, then the time held here is added. With
    // Date 12:00:00, arrival at 12:00:05, Age 30 and now 12:01:05, that is max(5, 30) + 60 = 90
    // seconds.
    const double initialAge = std::max(std::max(0.0, receivedAt.secondsSince(date)), ageField);
    return initialAge + std::max(0.0, now.secondsSince(receivedAt));
}

bool CachedResponse::isFresh(Date now) const
{
    // Received "in the future": the clock was set back since, so its age is unknown.
    if (now.secondsSince(receivedAt) < 0) {
        return false;
    }
    // The comparison is strict, so a lifetime of 0 is stale even at age 0.
    return !CacheControl::of(response.headers).noCache && freshnessLifetime() > age(now);
}

HttpHeaders CachedResponse::validators() const
{
    HttpHeaders headers;
    if (const auto etag = response.header("ETag")) {
        headers.emplace_back("If-None-Match", *etag);
    }
    if (const auto lastModified = response.header("Last-Modified")) {
        headers.emplace_back("If-Modified-Since", *lastModified);
    }
    return headers;
}

bool CachedResponse::matchesVary(const HttpHeaders& requestHeaders) const
{
    const auto names = varyNames(response);
    return std::all_of(names.begin(), names.end(), [&](const std::string& name) {
        // A header absent from both requests matches; one absent from only one of them does not.
        // With no Vary names at all, any request matches.
        return headerValue(requestHeaders, name) == headerValue(varyValues, name);
    });
}

void CachedResponse::refresh(const HttpResponse& notModified, Date now)
{
    for (const auto& field : notModified.headers) {
        const auto& [name, value] = field;
        // Vary stays as it was, because varyValues was recorded for the names in the stored one.
        if (!isKept(name) || !fitsOneLine(value) || AsciiText::equalsIgnoringCase(name, "Vary")) {
            continue;
        }
        auto& headers = response.headers;
        // All old fields of the name go before the new one is added. If the 304 repeats a name,
        // the last one therefore remains.
        headers.erase(std::remove_if(
                          headers.begin(), headers.end(),
                          [&](const auto& header) { return AsciiText::equalsIgnoringCase(header.first, field.first); }),
                      headers.end());
        headers.emplace_back(name, value);
    }
    receivedAt = now;
}

// An approximation: it counts the URL, which encoded() does not write, and leaves out the lines
// before the headers.
std::size_t CachedResponse::byteSize() const
{
    std::size_t size = response.url.size() + response.body.size();
    for (const auto* list : {&response.headers, &varyValues}) {
        for (const auto& [name, value] : *list) {
            size += name.size() + value.size() + 4;
        }
    }
    return size;
}

std::string CachedResponse::encoded() const
{
    char when[64];
    // Without a precision, to_chars writes the shortest text that reads back as the same number,
    // so the arrival time survives the round trip.
    const auto written = std::to_chars(when, when + sizeof when, receivedAt.unixTime());
    std::string out(kMagic);
    out += '\n' + std::to_string(response.status) + '\n' + std::string(when, written.ptr) + '\n' +
           std::to_string(response.body.size()) + '\n';
    appendHeaders(out, response.headers);
    appendHeaders(out, varyValues);
    // The body comes last and unescaped, so it may hold line breaks or any other bytes; its size
    // was written above.
    out += response.body;
    return out;
}

std::optional<CachedResponse> CachedResponse::decoded(std::string_view text, const std::string& url)
{
    Reader reader(text);
    if (reader.line() != kMagic) {
        return std::nullopt;
    }
    // These reads must follow the order in which encoded() writes. Failures are collected and
    // tested together below, before any value is used.
    const auto status = reader.number<long>();
    const auto when = reader.number<double>();
    const auto bodySize = reader.number<std::size_t>();
    auto headers = reader.headers();
    // An empty vary also stands for failed headers, so the test of vary below covers both lists.
    auto vary = headers ? reader.headers() : std::nullopt;
    if (!status || *status < 100 || *status > 599 || !when || !std::isfinite(*when) || !vary) {
        return std::nullopt;
    }
    // A file cut short (or grown) is not the answer that was stored.
    if (!bodySize || reader.rest().size() != *bodySize) {
        return std::nullopt;
    }
    CachedResponse entry;
    entry.response.status = *status;
    entry.response.headers = std::move(*headers);
    entry.response.body = std::string(reader.rest());
    entry.response.url = url;
    entry.receivedAt = Date::fromUnixTime(*when);
    entry.varyValues = std::move(*vary);
    return entry;
}

} // namespace korvane
