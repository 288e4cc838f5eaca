#pragma once

#include "models/InAppPurchase.h"

#include <QAbstractListModel>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

/// An app's in-app purchases as rows, with the texts of their right-hand column. Read-only.
class InAppPurchaseListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role
    {
        nameRole = Qt::UserRole + 1,
        isSubscriptionRole,
        detailsRole,
        priceRole,
        previousPriceRole,
        periodRole,
        yearlyPriceRole,
        /// True for every row but those of the last purchase, which have no divider below.
        hasDividerRole,
    };

    /// `previousPrices`: an earlier recorded price per purchase history key.
    InAppPurchaseListModel(std::vector<InAppPurchase> purchases, std::map<std::string, double> previousPrices,
                           QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    /// "free", or the earlier price in the purchase's currency (two decimals without one); nothing when
    /// none was recorded, the purchase has no price, or the price moved by 0.001 or less.
    static std::optional<QString> previousPriceText(const InAppPurchase& purchase,
                                                    const std::map<std::string, double>& previousPrices);

    /// "per month", "every 3 months", or the period text itself when it does not read.
    static std::optional<QString> periodText(const InAppPurchase& purchase);

private:
    /// The row as it shows: its name, details, price, the earlier price, the period and the yearly price.
    QString spokenRow(const QModelIndex& index) const;

    std::vector<InAppPurchase> m_purchases;
    std::map<std::string, double> m_previousPrices;
};

} // namespace korvane
