#pragma once

#include <QPalette>
#include <QRectF>

class QPainter;

namespace korvane {

struct ITunesApp;

/// An app's price in a tinted capsule, as the result list's items paint it: green when the app is free
/// (no price, or exactly 0), else blue.
namespace PriceTag {

bool isFree(const ITunesApp& app);

/// The capsule's size: the price text in caption semibold, padded 9 points across and 4 up and down.
QSizeF size(const ITunesApp& app);

/// Draws the capsule with its top-left corner at `origin`.
void paint(QPainter& painter, QPointF origin, const ITunesApp& app, const QPalette& palette);

} // namespace PriceTag

} // namespace korvane
