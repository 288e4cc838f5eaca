/*
 * Turns prices, counts, ratings and store text into the strings that commands print, and keeps no
 * state of its own. The number functions choose ICU settings and pass them through one local
 * helper to the user's locale, so digits and separators come out alike everywhere. The text
 * functions measure in graphemes instead of bytes, and the cutting of long store text first makes
 * it fit for one line, then shortens it.
 */
#include "cli/CLIFormat.h"

#include "models/RecordRules.h"
#include "models/TextMetrics.h"
#include "models/UnicodeText.h"
#include "models/UserLocale.h"
#include "platform/AsciiText.h"

#include <cmath>
#include <map>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>

namespace korvane::CLICommands {

namespace {

namespace number = icu::number;

// Each caller pairs its own key with one fixed set of settings.
std::string format(const std::string& key, const number::UnlocalizedNumberFormatter& settings, double value)
{
    return UserLocale::formattedNumber("cli:" + key, settings, value);
}

} // namespace

std::string formatPrice(double price, const std::optional<std::string>& currency)
{
    // An empty currency code counts as none, so it takes the plain number form.
    if (currency && !currency->empty()) {
        return UserLocale::currencyText(price, *currency);
    }
    return UserLocale::decimalText(price);
}

std::string wholePercentText(double percent)
{
    // No rounding mode is set, so ICU's half-even default applies: 13.5 gives 14 where 12.5 gives
    // 12. No percent sign is added.
    return format("percent0", number::NumberFormatter::with().precision(number::Precision::integer()), percent);
}

std::string oneDecimalText(double value)
{
    return format("fixed1", number::NumberFormatter::with().precision(number::Precision::fixedFraction(1)), value);
}

std::string groupedIntegerText(std::int64_t value)
{
    // A double holds whole numbers exactly up to 2^53; a larger count may be rounded by the cast.
    return format("integer", number::NumberFormatter::with().precision(number::Precision::integer()),
                  static_cast<double>(value));
}

std::string compactCountText(std::int64_t value)
{
    return format("compact", number::NumberFormatter::with().notation(number::Notation::compactShort()),
                  static_cast<double>(value));
}

std::string ratingText(double average, std::int64_t count)
{
    return oneDecimalText(average) + " (" + compactCountText(count) + ")";
}

std::string padCell(std::string_view cell, std::size_t width)
{
    const std::size_t length = graphemeCount(cell);
    std::string out(cell);
    // The comparison guards the unsigned subtraction, which would wrap for a cell wider than its
    // column. A cell of 3 in a column of 8 gets 5 spaces, and a cell of 8 gets 1.
    out.append(length < width ? width - length : 1, ' ');
    return out;
}

std::string truncated(std::string_view text, std::size_t maxCharacters, std::size_t keep)
{
    if (graphemeCount(text) <= maxCharacters) {
        return std::string(text);
    }
    // The mark adds one character to the kept ones, so `keep` must be below `maxCharacters` for
    // the result to stay within the limit.
    return graphemePrefix(text, keep) + "\xE2\x80\xA6";
}

std::string truncatedLine(std::string_view text, std::size_t maxCharacters, std::size_t keep)
{
    // A start of the text that ends between two characters shows the whole text's first characters. It
    // grows while it shows too few to be cut, as when most of it is controls or line breaks.
    for (std::size_t room = (maxCharacters + 1) * 16; room < text.size(); room *= 2) {
        // Room is counted in bytes, 16 for each character and for one more: a limit of 40 tries
        // 656 bytes, then 1312.
        std::string line = terminalLine(graphemePrefixWithin(text, room));
        // Only a count above the limit proves that the text must be cut; at exactly the limit, the
        // unread rest could still add characters or nothing.
        if (graphemeCount(line) > maxCharacters) {
            return truncated(line, maxCharacters, keep);
        }
    }
    // Reached when the text is no longer than the next room to try, so all of it is read.
    return truncated(terminalLine(text), maxCharacters, keep);
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator)
{
    return RecordRules::joined(parts, separator);
}

std::string upperCasedCode(std::string text)
{
    return AsciiText::uppered(text);
}

std::string terminalSafe(std::string_view text)
{
    return UnicodeText::withShownLineBreaks(text);
}

std::string terminalLine(std::string_view text)
{
    return UnicodeText::shownOnOneLine(text);
}

} // namespace korvane::CLICommands
