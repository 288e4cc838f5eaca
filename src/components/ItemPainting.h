#pragma once

#include <QFont>
#include <QPalette>
#include <QRectF>
#include <QString>

class QPainter;

namespace korvane {

class UserDefaults;
struct ITunesApp;

/// The small marks that list items draw around an app, in the painted form that item delegates
/// use: the price tag with its purchase dot, the "NEW" capsule and the editors'-choice corner.
namespace ItemPainting {

/// Whether and how recent an app must be to carry the "NEW" capsule ("showNewBadge", "newAppMonths").
struct NewBadgeSettings
{
    bool show = true;
    int months = 3;

    static NewBadgeSettings read(const UserDefaults& defaults);
    bool shows(const ITunesApp& app) const;
};

/// The price tag (caption semibold, padded 9 and 4, on a green or blue capsule) with room for the
/// purchase dot of diameter `badgeSize` on its top-trailing corner.
QSizeF priceTagSize(const ITunesApp& app, double badgeSize);
/// Draws it with its top-left corner at `origin`.
void paintPriceTag(QPainter& painter, QPointF origin, const ITunesApp& app, double badgeSize, const QPalette& palette);
/// The dot's symbol and help text for the app's purchase model; empty when no dot is drawn.
QString purchaseDotSymbol(const ITunesApp& app);

/// The "NEW" capsule.
QSizeF newBadgeSize();
void paintNewBadge(QPainter& painter, QPointF origin, const QPalette& palette);

/// The compact editors'-choice mark (a rosette on an indigo circle, ringed in the window colour);
/// nothing for an app without an editorial badge.
bool hasEditorsChoice(const ITunesApp& app);
QString editorsChoiceToolTip(const ITunesApp& app);
/// The mark's diameter.
double editorsChoiceSide();
/// Draws it centred on the given point.
void paintEditorsChoiceCorner(QPainter& painter, QPointF center, const QPalette& palette);

/// The face of a card or showcase row: a rounded rectangle in the secondary background, its border
/// at `borderOpacity` of the separator colour, and while `shadowOpacity` is above 0 a soft shadow
/// 4 points below it.
void paintCardFrame(QPainter& painter, const QRectF& rect, double radius, double borderOpacity, double shadowOpacity,
                    const QPalette& palette);

/// Fills a rounded rectangle in one colour, antialiased: panels, placeholders and highlights.
void fillRounded(QPainter& painter, const QRectF& rect, double radius, const QColor& color);

/// Text elided to the width, as one line.
QString elided(const QString& text, const QFont& font, double width);

/// A list's section header on one line: the title, semibold in its colour, then the count in the
/// caption style, both left-aligned and centred vertically in `line`.
void paintSectionHeader(QPainter& painter, const QRectF& line, const QString& title, int count,
                        const QColor& titleColor, const QPalette& palette);

} // namespace ItemPainting

} // namespace korvane
