#pragma once

#include "components/PurchaseDetailsContext.h"
#include "models/ITunesApp.h"

#include <QWidget>

namespace korvane {

class PriceTag;
class PurchaseIndicatorDot;

/// The price tag with the purchase indicator dot straddling its top-trailing corner. The room for the
/// dot is kept above and after the tag even when the app has no dot, so tags line up.
class PriceTagWithPurchases : public QWidget
{
    Q_OBJECT

public:
    PriceTagWithPurchases(const ITunesApp& app, int badgeSize, PurchaseDetailsContext context = {},
                          QWidget* parent = nullptr);

    PriceTag* tag() const { return m_tag; }

    PurchaseIndicatorDot* dot() const { return m_dot; }

    /// How far the dot reaches past the tag's corner, up and to the trailing side.
    int overhang() const;

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    int m_badgeSize;
    PriceTag* m_tag;
    PurchaseIndicatorDot* m_dot;
};

} // namespace korvane
