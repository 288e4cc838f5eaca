#pragma once

#include <QString>
#include <optional>
#include <string>

namespace korvane {

/// A price as people type it into a field: with or without the currency's sign or code
/// ("$5", "5,00 €", "USD 5"), with a decimal comma or point, and with grouping ("1,299.00",
/// "1.299,00", "1 299"). Main thread or any.
namespace TypedPrice {

/// The amount the text names, finite and not below 0; nothing when it is not a price. The signs of
/// `currency` (an ISO code; the storefront's own when empty) are taken off either end, and any currency
/// symbol with them: its code, every symbol Korvane writes for it in any region ("US$" and "$"), and
/// its symbols as the user's locale and the storefront `country` write them. A lone separator before
/// three digits is read as the user's region writes prices (LC_MONETARY) when a sign was taken off, else
/// as it writes numbers (LC_NUMERIC): "4.990" is 4.99 under en_US and 4990 under de_DE. A region that
/// writes neither "." nor "," so leaves it to the currency: it groups in a currency with fewer fraction
/// digits ("1,299" dollars), else it separates the fraction.
std::optional<double> read(const QString& text, const std::string& currency, const std::string& country);

} // namespace TypedPrice

} // namespace korvane
