#pragma once

#include <QString>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

/// A price as people type it into a field, and as Korvane and the store write prices: with or without
/// a currency's sign or code ("$5", "5,00 €", "USD 5", "JP¥1,200"), with a decimal comma or point, and
/// grouped by threes or as India groups ("1,299.00", "1.299,00", "1 299", "1,49,999.00"). Main thread
/// or any.
namespace TypedPrice {

/// Whether a field takes the signs of currencies other than its own.
enum class OtherCurrencies
{
    /// A price of another currency names another amount: the field refuses it (the target of an app).
    refused,
    /// Any currency's price is read as its amount (the filters' maximum, over lists of any storefront).
    read,
};

/// How a text reads.
struct Reading
{
    /// The amount the text names, finite and not below 0; nothing when it names none.
    std::optional<double> amount;
    /// When the region's way of writing cannot tell which of two amounts the text names ("1.299"
    /// under fr_FR): the two, the one with the fraction first. Empty otherwise.
    std::vector<double> twoAmounts;
};

/// How the text reads in a field of `currency` (an ISO code; the storefront `country`'s own when
/// empty); nothing when it is not a price, or when it could name two amounts.
///
/// Signs come off either end: the currency's code, every symbol Korvane writes for it in any region
/// ("US$" and "$"), and its symbols as the user's locale and the storefront write them; with `others`
/// read, those of every currency too, the longest sign the text carries first, so that "US$" is taken
/// whole where the field's own currency writes "$" ("1 299,00 US$" under fr_CA). A sign that several
/// currencies share names them all. A text with a sign is read with its currencies' fraction digits
/// (none for yen: "¥1.200" is twelve hundred), and a text without one as any number, also with an
/// exponent ("1e2" is 100). A lone "." or "," that could both separate the fraction and group three
/// digits is read as the user's region writes prices (LC_MONETARY) when the text has a sign, else as
/// it writes numbers (LC_NUMERIC): "4.990" is 4.99 under en_US and 4990 under de_DE. When the region
/// uses that character for neither, the text could name two amounts and is refused ("1.299" under
/// fr_FR), as is a bare "1,200" in a yen field where the region separates fractions with "," (yen have
/// no fraction).
Reading reading(const QString& text, const std::string& currency, const std::string& country,
                OtherCurrencies others = OtherCurrencies::refused);

/// The amount `reading` gives the text.
std::optional<double> read(const QString& text, const std::string& currency, const std::string& country,
                           OtherCurrencies others = OtherCurrencies::refused);

/// A price a field of `currency` reads, as the user's region writes numbers: whole for a currency
/// without minor units ("1.200" under de_DE), with cents for others ("4,99").
QString example(const std::string& currency, const std::string& country);

/// What a field of `currency` says of a text that names no amount: the two amounts it could mean,
/// or that it is no price, with the field's `example`.
QString refusal(const QString& text, const Reading& reading, const std::string& currency, const std::string& country);

} // namespace TypedPrice

} // namespace korvane
