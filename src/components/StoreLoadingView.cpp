/*
 * Centres a narrow progress bar in the space it is given, between two equal stretches.
 */
#include "components/StoreLoadingView.h"

#include <QProgressBar>
#include <QVBoxLayout>

namespace korvane {

StoreLoadingView::StoreLoadingView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("storeLoading"));
    auto* busy = new QProgressBar(this);
    busy->setObjectName(QStringLiteral("loadingIndicator"));
    // An empty range makes Qt show a busy indicator instead of a percentage, so no value is ever
    // set.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setMaximumWidth(160);
    busy->setAccessibleName(tr("Loading"));
    auto* centre = new QVBoxLayout(this);
    centre->addStretch(1);
    centre->addWidget(busy, 0, Qt::AlignCenter);
    centre->addStretch(1);
}

} // namespace korvane
