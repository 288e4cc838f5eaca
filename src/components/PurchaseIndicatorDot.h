#pragma once

#include "components/CapsuleBadge.h"
#include "components/PurchaseDetailsContext.h"
#include "components/PurchaseDetailsPopover.h"
#include "models/ITunesApp.h"
#include "models/MonetizationModel.h"

#include <QPointer>
#include <optional>

namespace korvane {

/// A small round badge that tells how an app sells things inside; a click opens the purchase details
/// popover, which reads the app's purchases itself. Nothing is drawn for apps that sell nothing inside or
/// whose purchases are unknown.
class PurchaseIndicatorDot : public CapsuleBadge
{
    Q_OBJECT

public:
    struct Presentation
    {
        QString symbol;
        ViewTints::Tint tint = ViewTints::Tint::secondary;
        QString help;
    };

    /// Nothing for paidOnce, free and unknown.
    static std::optional<Presentation> presentation(MonetizationModel model);

    PurchaseIndicatorDot(const ITunesApp& app, int size, PurchaseDetailsContext context = {},
                         QWidget* parent = nullptr);

    bool isShown() const { return m_shown; }

    PurchaseDetailsPopover* popover() const { return m_popover; }

private:
    ITunesApp m_app;
    MonetizationModel m_model;
    PurchaseDetailsContext m_context;
    bool m_shown = false;
    QPointer<PurchaseDetailsPopover> m_popover;
};

} // namespace korvane
