#pragma once

#include "components/CapsuleBadge.h"
#include "models/ITunesApp.h"

namespace korvane {

/// An app's price in a tinted capsule: green when the app is free (no price, or exactly 0), else blue.
class PriceTag : public CapsuleBadge
{
    Q_OBJECT

public:
    explicit PriceTag(const ITunesApp& app, QWidget* parent = nullptr);

    static bool isFree(const ITunesApp& app);
};

} // namespace korvane
