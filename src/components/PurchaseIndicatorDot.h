#pragma once

#include "components/ViewTints.h"
#include "models/MonetizationModel.h"

#include <QCoreApplication>
#include <QString>
#include <optional>

class QPainter;

namespace korvane {

/// The small round mark on a price tag that tells how an app sells things inside. The result list's
/// items paint it and give it a hit area of its own: a click on it opens the purchase details popover.
/// Nothing is drawn for apps that sell nothing inside or whose purchases are unknown.
class PurchaseIndicatorDot
{
    Q_DECLARE_TR_FUNCTIONS(PurchaseIndicatorDot)

public:
    struct Presentation
    {
        QString symbol;
        ViewTints::Tint tint = ViewTints::Tint::secondary;
        QString help;
    };

    /// Nothing for paidOnce, free and unknown.
    static std::optional<Presentation> presentation(MonetizationModel model);

    /// The help text followed by " — click for details"; empty when no dot is drawn.
    static QString toolTip(MonetizationModel model);

    /// Draws the dot of the model filling the square: the symbol in white on the tint, ringed in the
    /// window colour, with a faint shadow below.
    static void paint(QPainter& painter, const QRectF& square, MonetizationModel model, const QPalette& palette);
};

} // namespace korvane
