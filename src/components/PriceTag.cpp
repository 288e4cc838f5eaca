#include "components/PriceTag.h"

namespace korvane {

PriceTag::PriceTag(const ITunesApp& app, QWidget* parent)
    : CapsuleBadge(parent)
{
    const bool free = isFree(app);
    Look look;
    look.tint = free ? ViewTints::Tint::green : ViewTints::Tint::blue;
    look.washOpacity = free ? 0.16 : 0.14;
    look.weight = QFont::DemiBold;
    look.padding = QMargins(9, 4, 9, 4);
    setLook(look);
    setText(QString::fromStdString(app.priceText()));
    setAccessibleName(text());
}

bool PriceTag::isFree(const ITunesApp& app)
{
    return !app.price || *app.price == 0;
}

} // namespace korvane
