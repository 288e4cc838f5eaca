#pragma once

#include "models/Date.h"

#include <optional>
#include <string>
#include <string_view>
#include <unicode/datefmt.h>
#include <unicode/numberformatter.h>
#include <vector>

namespace korvane {

/// The user's current locale, read from the environment at every call so that texts follow a change
/// of the setting. Formatting is done with ICU's locale data and needs no locales of the system.
///
/// The interface speaks English, so every text takes its words (month names, relative times, compact
/// counts) from English, and only its conventions from the user's region: German separators and date
/// order in an English sentence under de_DE, never German words nor Arabic-Indic digits. Each kind of
/// text reads its region as POSIX does: LC_ALL, else its own variable (LC_TIME for dates, LC_NUMERIC
/// for numbers, LC_MONETARY for prices, LC_PAPER for the paper size), else LANG.
namespace UserLocale {

/// What a text formats, and so which locale variable gives its region.
enum class Category
{
    time,
    numeric,
    monetary,
    paper,
};

/// The ICU locale identifier of LC_ALL, else LANG ("en_US", "de_DE"; "en" for C and POSIX): the
/// language that orders and case-folds names.
std::string identifier();

/// The locale whose data formats the category's texts: English in the category's region, on the
/// Gregorian calendar ("en_DE@calendar=gregorian" under de_DE; "en" without a region).
icu::Locale formattingLocale(Category category);

/// The lower-case two-letter region of the user's locale ("us" for en_US); nothing without a region.
/// The storefront is where the user pays, so the region is the one prices are written for (LC_ALL,
/// else LC_MONETARY, else LANG).
std::optional<std::string> regionCode();

/// Whether paper of the user's region is US Letter rather than A4.
bool usesLetterPaper();

/// The ISO 4217 code of the currency of the user's region ("EUR" under de_DE); empty without a region.
std::string currencyCode();

/// Every symbol `currencyText` writes for the currency in some region: the English symbols of the
/// currency in every region ICU has English for ("$" and "US$" for USD), without duplicates; empty for
/// a code that is not three ASCII letters. Any thread.
std::vector<std::string> currencySymbols(std::string_view currencyCode);

/// The separators of the category's texts ("," and "." for numbers under de_DE); prices take the
/// region's monetary ones.
struct Separators
{
    std::string decimal;
    std::string grouping;
};

Separators separators(Category category);

/// An amount of the given ISO 4217 currency in the user's locale ("$2.99" for 2.99 USD in en_US).
/// A code that is not three ASCII letters gives the two-digit decimal followed by the code.
std::string currencyText(double amount, std::string_view currencyCode);

/// The amount rounded to a whole unit of the currency, placed and separated as `currencyText` writes
/// it ("$10" for 9.99 USD in en_US, "1.500 US$" for 1500 USD under de_DE).
std::string wholeCurrencyText(double amount, std::string_view currencyCode);

/// The fraction digits of an amount of the ISO 4217 currency (2 for USD, 0 for JPY); 2 for a code ICU
/// does not know or that is not three upper-case ASCII letters.
int currencyFractionDigits(std::string_view currencyCode);

/// The amount rounded to the currency's fraction digits, never -0 (-20 for -20.000000000000004 USD).
double roundedToCurrency(double amount, std::string_view currencyCode);

/// A plain number with exactly two fraction digits and the locale's separators ("1,234.50").
std::string decimalText(double amount);

/// A number with at most the given fraction digits and the locale's separators.
std::string numberText(double amount, int maxFractionDigits);

/// A number formatted by an ICU formatter in the user's locale; the localized formatter is kept per
/// thread under `cacheKey`, which must name the formatter's settings. A value that is not finite reads 0.
std::string formattedNumber(const std::string& cacheKey, const icu::number::UnlocalizedNumberFormatter& settings,
                            double amount);

/// `date` written by `format` in the user's time zone as `LocalTime` reads it, never with ICU's own copy
/// of the zone rules: the formatter is set to UTC and given the moment moved by its offset, so its
/// pattern must show no zone.
icu::UnicodeString localDateText(icu::DateFormat& format, Date date);

/// A day in the locale's abbreviated date style and the user's time zone ("Mar 5, 2024" in US English).
std::string abbreviatedDate(Date date);

/// A moment in the abbreviated date style with the short time style ("Mar 5, 2024, 3:04 PM" in US English);
/// a calendar day as `abbreviatedDate` writes it.
std::string abbreviatedDateTime(Date date);

/// The localized standard comparison used for names shown to people: case-insensitive, digit runs
/// compared by numeric value, ordered by the user's locale. Negative, zero or positive like strcmp.
int localizedStandardCompare(std::string_view a, std::string_view b);

/// True when `text` contains `wanted`, case-insensitively under the user's locale: both are compared
/// after full case folding, with the Turkic rules for the dotted and dotless I where the language uses them.
bool containsIgnoringCase(std::string_view text, std::string_view wanted);

} // namespace UserLocale

} // namespace korvane
