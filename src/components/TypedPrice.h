#pragma once

#include <QString>
#include <optional>
#include <string>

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

/// The amount the text names, finite and not below 0; nothing when it is not a price, or when it could
/// name two amounts.
///
/// The signs of `currency` (an ISO code; the storefront `country`'s own when empty) come off either
/// end: its code, every symbol Korvane writes for it in any region ("US$" and "$"), and its symbols as
/// the user's locale and the storefront write them; with `others` read, so do those of every currency.
/// A text with a sign is read with its currency's fraction digits (none for yen: "¥1.200" is twelve
/// hundred), and a text without one as any number. A lone "." or "," that could both separate the
/// fraction and group three digits is read as the user's region writes prices (LC_MONETARY) when the
/// text has a sign, else as it writes numbers (LC_NUMERIC): "4.990" is 4.99 under en_US and 4990 under
/// de_DE. When the region uses that character for neither, the text could name two amounts and is
/// refused ("1.299" under fr_FR).
std::optional<double> read(const QString& text, const std::string& currency, const std::string& country,
                           OtherCurrencies others = OtherCurrencies::refused);

} // namespace TypedPrice

} // namespace korvane
