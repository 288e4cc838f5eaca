#pragma once

#include "components/CapsuleBadge.h"
#include "components/PurchaseDetailsContext.h"
#include "components/PurchaseDetailsPopover.h"
#include "models/ITunesApp.h"
#include "models/InAppPurchase.h"
#include "models/MonetizationModel.h"

#include <QPointer>
#include <optional>
#include <vector>

namespace korvane {

/// The capsule that names how an app makes money. When interactive and given an app, a click opens the
/// purchase details popover for it.
class MonetizationBadge : public CapsuleBadge
{
    Q_OBJECT

public:
    /// The look and words of one case; the explanation is also the purchase popover's paragraph.
    struct Presentation
    {
        QString label;
        QString symbol;
        ViewTints::Tint tint = ViewTints::Tint::secondary;
        QString explanation;
    };

    static Presentation presentation(MonetizationModel model);

    MonetizationBadge(MonetizationModel model, std::optional<ITunesApp> app, std::vector<InAppPurchase> purchases,
                      bool isInteractive, bool showsNothingSold, PurchaseDetailsContext context = {},
                      QWidget* parent = nullptr);

    MonetizationModel model() const { return m_model; }

    /// False for the cases that draw nothing.
    bool isShown() const { return m_shown; }

    /// The popover while it is open.
    PurchaseDetailsPopover* popover() const { return m_popover; }

private:
    void toggleDetails();

    MonetizationModel m_model;
    std::optional<ITunesApp> m_app;
    std::vector<InAppPurchase> m_purchases;
    PurchaseDetailsContext m_context;
    bool m_shown = false;
    QPointer<PurchaseDetailsPopover> m_popover;
};

} // namespace korvane
