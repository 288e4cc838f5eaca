#pragma once

#include <QPalette>
#include <QRectF>

class QPainter;

namespace korvane {

struct ITunesApp;

/// The price tag with the purchase dot of diameter `badgeSize` straddling its top-trailing corner, as
/// the result list's items paint it. Room for the dot is kept above and after the tag even when the app
/// has no dot, so that tags line up.
namespace PriceTagWithPurchases {

/// How far the dot reaches past the tag's corner, up and to the trailing side.
double overhang(double badgeSize);

QSizeF size(const ITunesApp& app, double badgeSize);

/// The tag with its dot, drawn with its top-left corner at `origin`.
QRectF bounds(QPointF origin, const ITunesApp& app, double badgeSize);

/// The dot's square when the whole is drawn with its top-left corner at `origin`; empty when the app
/// has no dot.
QRectF dotRect(QPointF origin, const ITunesApp& app, double badgeSize);

void paint(QPainter& painter, QPointF origin, const ITunesApp& app, double badgeSize, const QPalette& palette);

} // namespace PriceTagWithPurchases

} // namespace korvane
