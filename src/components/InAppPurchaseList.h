#pragma once

#include "models/InAppPurchase.h"

#include <QListView>
#include <map>
#include <string>
#include <vector>

namespace korvane {

class InAppPurchaseListModel;

/// An app's in-app purchases, one row each, as tall as its rows so that it sits in a page or popover
/// without scrolling of its own.
class InAppPurchaseList : public QListView
{
    Q_OBJECT

public:
    explicit InAppPurchaseList(std::vector<InAppPurchase> purchases, std::map<std::string, double> previousPrices = {},
                               QWidget* parent = nullptr);

    InAppPurchaseListModel* purchaseModel() const { return m_model; }

    QSize sizeHint() const override;

    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    InAppPurchaseListModel* m_model;
};

} // namespace korvane
