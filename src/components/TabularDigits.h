#pragma once

#include <QFont>

namespace korvane {

/// The font for figures that change in place (counts, prices, month thresholds): `font` itself when
/// its ten digits share one width, as most desktop text fonts' do; else the desktop's fixed-pitch font
/// at the same size and weight, so that a figure never shifts as its digits change.
QFont tabularDigits(const QFont& font);

/// True when the ten digits of the font are drawn at one width.
bool hasTabularDigits(const QFont& font);

} // namespace korvane
