#pragma once

#include "components/PurchaseDetailsContext.h"
#include "models/ITunesApp.h"
#include "models/InAppPurchase.h"
#include "models/MonetizationModel.h"
#include "platform/CancelToken.h"

#include <QCoroTask>
#include <QFrame>
#include <QPointer>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace korvane {

/// The popover that explains how an app makes money: its name and monetization badge, one sentence,
/// and the list of its in-app purchases, read from the catalog when the opener had none; a read that
/// failed says why, with Try Again. Each opening is a new popover; it deletes itself when closed.
class PurchaseDetailsPopover : public QFrame
{
    Q_OBJECT

public:
    static constexpr int kWidth = 340;

    PurchaseDetailsPopover(ITunesApp app, MonetizationModel model, std::vector<InAppPurchase> preloaded,
                           PurchaseDetailsContext context, QWidget* parent = nullptr);
    ~PurchaseDetailsPopover() override;

    /// Shows the popover at the anchor, placed as `Popover::placement` places it, and starts loading
    /// the purchases.
    void popUp(QWidget* anchor);
    /// Shows it at a part of the anchor, in the anchor's coordinates: a mark the anchor paints.
    void popUp(QWidget* anchor, const QRect& area);

    /// What a click on a badge that opens the popover does: closes the open one, or opens a new one.
    static void toggle(QPointer<PurchaseDetailsPopover>& open, QWidget* anchor, const ITunesApp& app,
                       MonetizationModel model, const std::vector<InAppPurchase>& preloaded,
                       const PurchaseDetailsContext& context);

    const ITunesApp& app() const { return m_app; }

    /// The model of the loaded purchases once there are any, else the opener's.
    MonetizationModel effectiveModel() const;

    /// The explanation sentence of the effective model.
    QString explanation() const;

    /// The message when the catalog listed nothing, naming the storefront asked.
    QString nothingListedText() const;

    const std::vector<InAppPurchase>& purchases() const { return m_purchases; }

    bool isLoading() const { return m_isLoading; }

    bool didLoad() const { return m_didLoad; }

    /// Why the catalog could not be asked, in the failure's own words; none once it answered.
    const std::optional<QString>& loadError() const { return m_loadError; }

    /// Runs once, when the popover is first shown, and again on Try Again after a failure.
    QCoro::Task<> loadPurchases();

signals:
    /// The state below the explanation changed (loading, loaded, nothing listed).
    void contentChanged();
    /// The catalog listed the app's purchases for the storefront it was asked for.
    void purchasesRead(const std::vector<korvane::InAppPurchase>& purchases, const std::string& country);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    /// The storefront the purchases are asked in: the record's own.
    std::string askedCountry() const;
    void rebuild();
    void fitHeight();

    ITunesApp m_app;
    MonetizationModel m_model;
    std::vector<InAppPurchase> m_preloaded;
    PurchaseDetailsContext m_context;
    std::vector<InAppPurchase> m_purchases;
    bool m_isLoading = false;
    bool m_didLoad = false;
    std::optional<QString> m_loadError;
    bool m_started = false;
    CancelToken m_cancel;
    QVBoxLayout* m_column = nullptr;
    QPointer<QWidget> m_anchor;
    QRect m_anchorArea;
};

} // namespace korvane
