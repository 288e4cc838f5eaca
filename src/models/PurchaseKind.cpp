/*
 * Sorts an in-app purchase into a kind by running a fixed series of name tests in which the first
 * match wins, so the order of the tests settles names that fit several word tables. `classify`
 * lower-cases the name once, and the helpers depend on that because they compare text without
 * folding case. Most table words are looked for as substrings, the ambiguous ones through ICU
 * patterns with word boundaries. The app's own name is consulted last, when no word has decided.
 * The compiled patterns are built on first use and then shared by later calls.
 */
#include "models/PurchaseKind.h"

#include <memory>
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <vector>

namespace korvane::PurchaseKinds {

namespace {

// Singular forms are enough: they are matched as the start of a word, so "month" also finds
// "months".
constexpr std::array<std::string_view, 4> kDurationUnits = {"day", "week", "month", "year"};
// The dashes need a space on both sides, so a hyphenated name such as "x-ray" is not cut in the
// middle.
constexpr std::array<std::string_view, 5> kAppNameSeparators = {":", " \u2013 ", " \u2014 ", " - ", "|"};

icu::UnicodeString toUnicode(std::string_view text)
{
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string toUtf8(const icu::UnicodeString& text)
{
    std::string out;
    text.toUTF8String(out);
    return out;
}

std::string lowercased(std::string_view text)
{
    // The root locale keeps the result independent of the user's language; Turkish rules would
    // turn "PREMIUM" into a text that no longer holds "premium".
    auto unicode = toUnicode(text);
    unicode.toLower(icu::Locale::getRoot());
    return toUtf8(unicode);
}

bool contains(std::string_view text, std::string_view word)
{
    return !word.empty() && text.find(word) != std::string_view::npos;
}

template <std::size_t N>
bool containsAny(std::string_view text, const std::array<std::string_view, N>& words)
{
    for (const auto word : words) {
        if (contains(text, word)) {
            return true;
        }
    }
    return false;
}

// Compiled once; a pattern may be shared between threads, a matcher may not.
std::unique_ptr<icu::RegexPattern> compile(const icu::UnicodeString& source)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexPattern> pattern(icu::RegexPattern::compile(source, 0, status));
    return U_SUCCESS(status) ? std::move(pattern) : nullptr;
}

// A pattern that failed to compile arrives as null and counts as no match, so classification goes
// on without it.
bool finds(const icu::RegexPattern* pattern, const icu::UnicodeString& text)
{
    if (pattern == nullptr) {
        return false;
    }
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(text, status));
    return U_SUCCESS(status) && matcher->find(status) && U_SUCCESS(status);
}

const std::vector<std::unique_ptr<icu::RegexPattern>>& wholeWordPatterns()
{
    static const auto patterns = [] {
        std::vector<std::unique_ptr<icu::RegexPattern>> list;
        for (const auto word : wordUnlockWords) {
            // \Q…\E quotes every metacharacter of the word.
            list.push_back(compile("\\b\\Q" + toUnicode(word) + "\\E\\b"));
        }
        return list;
    }();
    return patterns;
}

// Entry i belongs to `kDurationUnits[i]`. A failed pattern is stored as null rather than left out,
// which keeps the two aligned.
const std::vector<std::unique_ptr<icu::RegexPattern>>& durationPatterns()
{
    static const auto patterns = [] {
        std::vector<std::unique_ptr<icu::RegexPattern>> list;
        for (const auto unit : kDurationUnits) {
            list.push_back(compile("[0-9]+\\s*-?\\s*" + toUnicode(unit)));
        }
        return list;
    }();
    return patterns;
}

bool hasWholeWordUnlock(std::string_view text)
{
    const auto unicode = toUnicode(text);
    for (const auto& pattern : wholeWordPatterns()) {
        if (finds(pattern.get(), unicode)) {
            return true;
        }
    }
    return false;
}

// The first code point of every user-perceived character.
std::vector<UChar32> characterHeads(std::string_view text)
{
    const auto unicode = toUnicode(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    std::vector<UChar32> heads;
    if (U_FAILURE(status)) {
        // Without a break iterator, code points stand in for characters, so a letter with a
        // separate combining accent counts as two.
        for (int32_t i = 0; i < unicode.length(); i = unicode.moveIndex32(i, 1)) {
            heads.push_back(unicode.char32At(i));
        }
        return heads;
    }
    characters->setText(unicode);
    for (int32_t start = characters->first(); start != icu::BreakIterator::DONE && start < unicode.length();
         start = characters->next()) {
        heads.push_back(unicode.char32At(start));
    }
    return heads;
}

bool isWhitespaceOrNewline(UChar32 c)
{
    // Tab, the line breaks and U+0085 are control characters in Unicode, outside the separator
    // categories, so they are tested by value.
    return (U_GET_GC_MASK(c) & U_GC_Z_MASK) != 0 || (c >= 0x09 && c <= 0x0D) || c == 0x85;
}

bool isLetterMarkOrDigit(UChar32 c)
{
    return (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
}

template <typename Predicate>
std::string trimming(std::string_view text, Predicate trimmed)
{
    const auto unicode = toUnicode(text);
    int32_t start = 0;
    int32_t end = unicode.length();
    // `start` and `end` count UTF-16 units but move by whole code points, so a surrogate pair is
    // never split. When everything is trimmed they meet and the result is empty.
    while (start < end && trimmed(unicode.char32At(start))) {
        start = unicode.moveIndex32(start, 1);
    }
    while (end > start) {
        const int32_t previous = unicode.moveIndex32(end, -1);
        if (!trimmed(unicode.char32At(previous))) {
            break;
        }
        end = previous;
    }
    return toUtf8(unicode.tempSubStringBetween(start, end));
}

std::optional<PurchaseKind> consumableByWord(std::string_view name)
{
    for (const auto word : consumableWords) {
        if (!contains(name, word)) {
            continue;
        }
        // Skips only this word: "passport voucher" still becomes a consumable through "voucher".
        if (word == "pass" && (contains(name, "password") || contains(name, "passport"))) {
            continue;
        }
        return PurchaseKind::consumable;
    }
    return std::nullopt;
}

PurchaseKind classifyByAppName(std::string_view name, std::string_view appName)
{
    const auto base = appBaseName(appName);
    // A base of one or two characters would turn up by chance inside unrelated names, so it
    // decides nothing.
    if (!base || characterHeads(*base).size() < 3) {
        return PurchaseKind::unclear;
    }
    const auto rest = removingAppName(name, *base);
    if (!rest) {
        return PurchaseKind::unclear;
    }
    // Taking the app name out can expose a word that was glued to it: "notespro" has no whole word
    // "pro", but without "notes" the rest is "pro", an unlock.
    if (rest->empty() || hasWholeWordUnlock(*rest) || containsAny(*rest, unlockWords)) {
        return PurchaseKind::unlock;
    }
    return PurchaseKind::unclear;
}

} // namespace

PurchaseKind classify(std::string_view purchaseName, bool isSubscription, std::string_view appName)
{
    if (isSubscription) {
        return PurchaseKind::subscription;
    }
    const std::string name = lowercased(purchaseName);
    if (containsAny(name, tipWords)) {
        return PurchaseKind::tip;
    }
    // Comes before the unlock words, so "license 1 year" is a consumable despite "license".
    if (isQuantityName(name) || hasDurationWord(name)) {
        return PurchaseKind::consumable;
    }
    // Has to precede the consumable words, because "lifetime" contains "life".
    if (containsAny(name, unlockWords)) {
        return PurchaseKind::unlock;
    }
    if (const auto consumable = consumableByWord(name)) {
        return *consumable;
    }
    // These weaker words come after the consumable ones: "premium pack" is a consumable because of
    // "pack".
    if (hasWholeWordUnlock(name)) {
        return PurchaseKind::unlock;
    }
    return classifyByAppName(name, appName);
}

bool isQuantityName(std::string_view name)
{
    const auto heads = characterHeads(name);
    // The numeric type covers more than ASCII digits, for example a leading "½".
    if (heads.empty() || u_getIntPropertyValue(heads.front(), UCHAR_NUMERIC_TYPE) == U_NT_NONE) {
        return false;
    }
    for (const UChar32 head : heads) {
        if (u_hasBinaryProperty(head, UCHAR_ALPHABETIC)) {
            return true;
        }
    }
    return false;
}

bool hasDurationWord(std::string_view name)
{
    const auto unicode = toUnicode(name);
    for (std::size_t i = 0; i < kDurationUnits.size(); ++i) {
        // The substring test spares the regex for names without the unit. The pattern then wants
        // digits before it, with at most spaces and one hyphen between.
        if (contains(name, kDurationUnits[i]) && finds(durationPatterns()[i].get(), unicode)) {
            return true;
        }
    }
    return false;
}

std::optional<std::string> appBaseName(std::string_view appName)
{
    if (appName.empty()) {
        return std::nullopt;
    }
    std::string base = lowercased(appName);
    for (const auto separator : kAppNameSeparators) {
        // Each cut works on what the previous one left: "foo - bar: baz" becomes "foo - bar" at
        // the colon, then "foo" at the dash.
        if (const auto cut = base.find(separator); cut != std::string::npos) {
            base.erase(cut);
        }
    }
    base = trimming(base, isWhitespaceOrNewline);
    if (base.empty()) {
        return std::nullopt;
    }
    return base;
}

std::optional<std::string> removingAppName(std::string_view purchaseName, std::string_view baseName)
{
    // `contains` rejects an empty word, so `baseName` has at least one byte here and `from` moves
    // forward on every pass of the loop.
    if (contains(purchaseName, baseName)) {
        std::string rest;
        std::size_t from = 0;
        for (auto at = purchaseName.find(baseName); at != std::string_view::npos;
             at = purchaseName.find(baseName, from)) {
            // A space takes the place of the removed name, so the texts on either side do not fuse
            // into a new word.
            rest.append(purchaseName.substr(from, at - from)).push_back(' ');
            from = at + baseName.size();
        }
        rest.append(purchaseName.substr(from));
        return trimming(trimming(rest, [](UChar32 c) { return !isLetterMarkOrDigit(c); }), isWhitespaceOrNewline);
    }
    // The purchase may carry only part of the app's name: "notes" in "super notes" counts as named
    // after the app. An empty purchase name fails this test too and gives nothing.
    if (contains(baseName, purchaseName)) {
        return std::string();
    }
    return std::nullopt;
}

} // namespace korvane::PurchaseKinds
