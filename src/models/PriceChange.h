#pragma once

#include <optional>

namespace korvane {

/// A price's change from its former price, in percent of that price, as Korvane shows it wherever a
/// rise or a drop is written: in Deals, the price history, a bundle's saving and the command line.
/// Only a free price has dropped by 100%: a drop to a price above 0 stops at the nearest value short
/// of it at the precision shown (99 whole, 99.9 to one digit), however close to 0 the price came.
namespace PriceChange {

/// `current` against `previous` in percent of `previous` (-25 for 3 after 4), rounded half away from
/// zero to `fractionDigits` and never -0; nothing when `previous` is not above 0 or a price is not
/// finite.
std::optional<double> percent(double previous, double current, int fractionDigits);

/// The same change as a drop: above 0 for a fall in price (25 for 3 after 4), below 0 for a rise.
std::optional<double> dropPercent(double previous, double current, int fractionDigits);

/// A drop already worked out (above 0 for a fall), for a text that rounds it to `fractionDigits`:
/// when the price is not free and the drop would round to 100, the value short of it.
double shownDrop(double dropPercent, int fractionDigits, bool nowFree);

} // namespace PriceChange

} // namespace korvane
