#pragma once

#include "models/Date.h"

#include <optional>
#include <string>
#include <string_view>
#include <unicode/numberformatter.h>

namespace korvane {

/// The user's current locale, read from LC_ALL, else LANG, at every call so that texts follow a
/// change of the setting. Formatting is done with ICU's locale data.
namespace UserLocale {

/// The ICU locale identifier of the user's current locale ("en_US", "de_DE"; "en" for C and POSIX).
std::string identifier();

/// The lower-case two-letter region of the user's locale ("us" for en_US); nothing without a region.
std::optional<std::string> regionCode();

/// An amount of the given ISO 4217 currency in the user's locale ("$2.99" for 2.99 USD in en_US).
/// A code that is not three ASCII letters gives the two-digit decimal followed by the code.
std::string currencyText(double amount, std::string_view currencyCode);

/// A plain number with exactly two fraction digits and the locale's separators ("1,234.50").
std::string decimalText(double amount);

/// A number with at most the given fraction digits and the locale's separators.
std::string numberText(double amount, int maxFractionDigits);

/// A number formatted by an ICU formatter in the user's locale; the localized formatter is kept per
/// thread under `cacheKey`, which must name the formatter's settings. A value that is not finite reads 0.
std::string formattedNumber(const std::string& cacheKey, const icu::number::UnlocalizedNumberFormatter& settings,
                            double amount);

/// A day in the locale's abbreviated date style and the user's time zone ("Mar 5, 2024" in US English).
std::string abbreviatedDate(Date date);

/// A moment in the abbreviated date style with the short time style ("Mar 5, 2024, 3:04 PM" in US English).
std::string abbreviatedDateTime(Date date);

/// The localized standard comparison used for names shown to people: case-insensitive, digit runs
/// compared by numeric value, ordered by the user's locale. Negative, zero or positive like strcmp.
int localizedStandardCompare(std::string_view a, std::string_view b);

/// True when `text` contains `wanted`, case-insensitively under the user's locale: both are compared
/// after full case folding, with the Turkic rules for the dotted and dotless I where the language uses them.
bool containsIgnoringCase(std::string_view text, std::string_view wanted);

} // namespace UserLocale

} // namespace korvane
