/*
 * Turns the stored purchases into the texts a row shows, one role per piece. A piece that does not
 * apply comes back as an invalid QVariant, which reads as an empty string, and that is how the
 * delegate and spokenRow know to leave it out. The purchases and earlier prices are set once in
 * the constructor and not changed afterwards, so no change signals are sent.
 */
#include "components/InAppPurchaseListModel.h"

#include "app/ShownText.h"
#include "models/UserLocale.h"

#include <cmath>

namespace korvane {

namespace {

QVariant optionalText(const std::optional<std::string>& text)
{
    return text ? QVariant(ShownText::from(*text)) : QVariant();
}

QVariant optionalText(const std::optional<QString>& text)
{
    return text ? QVariant(*text) : QVariant();
}

} // namespace

InAppPurchaseListModel::InAppPurchaseListModel(std::vector<InAppPurchase> purchases,
                                               std::map<std::string, double> previousPrices, QObject* parent)
    : QAbstractListModel(parent)
    , m_purchases(std::move(purchases))
    , m_previousPrices(std::move(previousPrices))
{}

int InAppPurchaseListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a row, and rows of a flat list have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_purchases.size());
}

std::optional<QString> InAppPurchaseListModel::previousPriceText(const InAppPurchase& purchase,
                                                                 const std::map<std::string, double>& previousPrices)
{
    const auto recorded = previousPrices.find(purchase.historyKey());
    // A price without its currency is compared with nothing.
    if (recorded == previousPrices.end() || !purchase.price || !purchase.currencyCode ||
        !std::isfinite(recorded->second)) {
        return std::nullopt;
    }
    const double earlier = recorded->second;
    // This test comes before the one for zero, so a purchase that was free and still is gives
    // nothing, not "free". An earlier 4.99 against 3.99 now differs by 1 and goes on to be
    // formatted.
    if (std::abs(earlier - *purchase.price) <= 0.001) {
        return std::nullopt;
    }
    if (earlier == 0) {
        return tr("free");
    }
    return QString::fromStdString(UserLocale::currencyText(earlier, *purchase.currencyCode));
}

std::optional<QString> InAppPurchaseListModel::periodText(const InAppPurchase& purchase)
{
    const auto billing = purchase.billingText();
    return billing ? std::optional<QString>(ShownText::from(*billing)) : std::nullopt;
}

QVariant InAppPurchaseListModel::data(const QModelIndex& index, int role) const
{
    // Past this check the row lies inside m_purchases, so the vector is not empty and back() below
    // is valid.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const InAppPurchase& purchase = m_purchases[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case nameRole:
        return ShownText::lineFrom(purchase.name);
    case Qt::AccessibleTextRole:
        return spokenRow(index);
    case isSubscriptionRole:
        return purchase.isSubscription;
    case detailsRole:
        // Details that are present but empty count as absent, so they take no line in the row.
        return purchase.details && !purchase.details->empty() ? optionalText(purchase.details) : QVariant();
    case priceRole:
        return optionalText(purchase.priceFormatted);
    case previousPriceRole: {
        const auto earlier = previousPriceText(purchase, m_previousPrices);
        return earlier ? QVariant(tr("was %1").arg(*earlier)) : QVariant();
    }
    case Qt::ToolTipRole:
        // The same test as for previousPriceRole, so the tip appears exactly on rows that show an
        // earlier price.
        return previousPriceText(purchase, m_previousPrices)
                   ? QVariant(tr("This price changed while the app was on your watchlist"))
                   : QVariant();
    case periodRole:
        return optionalText(periodText(purchase));
    case yearlyPriceRole: {
        const auto yearly = purchase.yearlyPriceText();
        return yearly ? QVariant(tr("≈ %1").arg(QString::fromStdString(*yearly))) : QVariant();
    }
    case hasDividerRole:
        // Compares ids, not row numbers, so each row sharing the last purchase's id goes without a
        // divider.
        return purchase.id() != m_purchases.back().id();
    default:
        return {};
    }
}

QString InAppPurchaseListModel::spokenRow(const QModelIndex& index) const
{
    QStringList parts;
    // The parts are read through data(), so the spoken text has the same wording as the painted
    // row, for example "Pro, $3.99, was $4.99, per month". Qt::AccessibleTextRole must stay out of
    // this list: data() answers it by calling this method, which would recurse without end.
    for (const int role : {int(nameRole), int(detailsRole), int(priceRole), int(previousPriceRole), int(periodRole),
                           int(yearlyPriceRole)}) {
        const QString text = data(index, role).toString();
        if (!text.isEmpty()) {
            parts << text;
        }
    }
    return parts.join(u", ");
}

QHash<int, QByteArray> InAppPurchaseListModel::roleNames() const
{
    // Starts from the base names so that Qt's standard roles keep theirs.
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert({{nameRole, "name"},
                  {isSubscriptionRole, "isSubscription"},
                  {detailsRole, "details"},
                  {priceRole, "price"},
                  {previousPriceRole, "previousPrice"},
                  {periodRole, "period"},
                  {yearlyPriceRole, "yearlyPrice"},
                  {hasDividerRole, "hasDivider"}});
    return names;
}

} // namespace korvane
