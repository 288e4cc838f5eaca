#include "components/NoMatchesView.h"

#include "components/KeyboardPlace.h"

#include <QProgressBar>
#include <QPushButton>

namespace korvane {

NoMatchesView::NoMatchesView(const AppFilters& filters, int totalCount, bool isEnriching, std::function<void()> onClear,
                             QWidget* parent)
    : ContentUnavailableView(parent)
    , m_checking(isEnriching && filters.needsCatalogFlags())
{
    if (m_checking) {
        setSymbol(QStringLiteral("hourglass"));
        setTitle(tr("Checking Apps…"));
        setDescription(checkingDescription(filters, totalCount));
        auto* progress = new QProgressBar();
        progress->setRange(0, 0);
        progress->setTextVisible(false);
        progress->setFixedSize(120, 6);
        progress->setAccessibleName(tr("Checking Apps…"));
        addAction(progress);
        return;
    }
    setSymbol(QStringLiteral("line.3.horizontal.decrease.circle"));
    setTitle(tr("No Apps Match"));
    setDescription(message(filters, totalCount));
    auto* clear = new QPushButton(tr("Clear Filters"));
    clear->setObjectName(QStringLiteral("clearFilters"));
    KeyboardPlace::neverHandTo(*clear);
    connect(clear, &QPushButton::clicked, this, [onClear = std::move(onClear)] {
        if (onClear) {
            onClear();
        }
    });
    addAction(clear);
}

QString NoMatchesView::kindsText(const AppFilters& filters)
{
    if (filters.architecture == ArchitectureFilter::any) {
        return tr("in-app purchases");
    }
    return filters.purchases == PurchaseFilter::any ? tr("Mac architectures")
                                                    : tr("in-app purchases and Mac architectures");
}

QString NoMatchesView::checkingDescription(const AppFilters& filters, int totalCount)
{
    return tr("Korvane is looking up %1 for these %2 apps. Matches appear as they load.")
        .arg(kindsText(filters))
        .arg(totalCount);
}

QString NoMatchesView::message(const AppFilters& filters, int totalCount)
{
    QString text = totalCount == 1
                       ? tr("The 1 app here doesn't match your filters. Remove a chip above, or clear them all.")
                       : tr("None of the %1 apps here match your filters. Remove a chip above, or clear them all.")
                             .arg(totalCount);
    if (filters.needsCatalogFlags()) {
        text += tr("\n\nApps whose %1 couldn't be checked are left out of this filter.").arg(kindsText(filters));
    }
    return text;
}

} // namespace korvane
