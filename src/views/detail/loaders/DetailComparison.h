#pragma once

#include <QObject>

namespace korvane {

class AppDetailState;
class StorefrontComparisons;

/// Connects a detail page to the application's storefront comparisons: the page's request starts
/// one, their activity shows on the page, and a comparison of the page's app made earlier (on any
/// page, in any storefront) or finished later is shown without asking the store again.
class DetailComparison : public QObject
{
    Q_OBJECT

public:
    DetailComparison(AppDetailState& state, StorefrontComparisons& comparisons, QObject* parent = nullptr);

private:
    void showActivity();

    AppDetailState& m_state;
    StorefrontComparisons& m_comparisons;
};

} // namespace korvane
