/*
 * Builds the placeholder for a filtered list with nothing left in it, in one of two forms. While
 * catalogue facts that the filters depend on are still loading, it shows a busy bar and names
 * those facts; otherwise it explains the empty list and offers a button that runs the caller's
 * callback. Both texts take their wording from kindsText(), so they name the same facts for the
 * same filters.
 */
#include "components/NoMatchesView.h"

#include "components/KeyboardPlace.h"

#include <QProgressBar>
#include <QPushButton>
#include <QStringList>

namespace korvane {

// The form is chosen once, here, and m_checking does not change afterwards: when loading ends or
// the filters change, a new view is needed.
NoMatchesView::NoMatchesView(const AppFilters& filters, Platform platform, int totalCount, bool isEnriching,
                             std::function<void()> onClear, QWidget* parent)
    : ContentUnavailableView(parent)
    , m_checking(isEnriching && filters.waitsForCatalog(platform))
{
    if (m_checking) {
        setSymbol(QStringLiteral("hourglass"));
        setTitle(tr("Checking Apps…"));
        setDescription(checkingDescription(filters, platform, totalCount));
        auto* progress = new QProgressBar();
        // An equal minimum and maximum of 0 puts the bar in its busy state, as there is no
        // progress to measure.
        progress->setRange(0, 0);
        progress->setTextVisible(false);
        progress->setFixedSize(120, 6);
        progress->setAccessibleName(tr("Checking Apps…"));
        addAction(progress);
        return;
    }
    setSymbol(QStringLiteral("line.3.horizontal.decrease.circle"));
    setTitle(tr("No Apps Match"));
    setDescription(message(filters, platform, totalCount));
    auto* clear = new QPushButton(tr("Clear Filters"));
    clear->setObjectName(QStringLiteral("clearFilters"));
    KeyboardPlace::neverHandTo(*clear);
    connect(clear, &QPushButton::clicked, this, [onClear = std::move(onClear)] {
        // Calling an empty std::function throws, so a view built without a callback has a button
        // that does nothing.
        if (onClear) {
            onClear();
        }
    });
    addAction(clear);
}

QString NoMatchesView::kindsText(const AppFilters& filters, Platform platform)
{
    QStringList kinds;
    if (filters.purchases != PurchaseFilter::any) {
        kinds << tr("in-app purchases");
    }
    if (filters.architecture != ArchitectureFilter::any) {
        kinds << tr("Mac architectures");
    }
    if (filters.needsCatalogRatings(platform)) {
        kinds << tr("ratings");
    }
    if (kinds.size() <= 1) {
        // value(0) yields an empty string when the list is empty, where an index would be out of
        // range.
        return kinds.value(0);
    }
    // The last kind is taken off before joining: three kinds read "in-app purchases, Mac
    // architectures and ratings", two have no comma.
    const QString last = kinds.takeLast();
    return tr("%1 and %2").arg(kinds.join(QStringLiteral(", ")), last);
}

QString NoMatchesView::checkingDescription(const AppFilters& filters, Platform platform, int totalCount)
{
    if (totalCount == 1) {
        return tr("Korvane is looking up %1 for this app. It appears if it matches.").arg(kindsText(filters, platform));
    }
    return tr("Korvane is looking up %1 for these %2 apps. Matches appear as they load.")
        .arg(kindsText(filters, platform))
        .arg(totalCount);
}

QString NoMatchesView::message(const AppFilters& filters, Platform platform, int totalCount)
{
    QString text = totalCount == 1
                       ? tr("The 1 app here doesn't match your filters. Remove a chip above, or clear them all.")
                       : tr("None of the %1 apps here match your filters. Remove a chip above, or clear them all.")
                             .arg(totalCount);
    // The constructor gets here with such filters only once loading is over, so apps still lacking
    // the facts are mentioned as left out.
    if (filters.waitsForCatalog(platform)) {
        text +=
            tr("\n\nApps whose %1 couldn't be checked are left out of this filter.").arg(kindsText(filters, platform));
    }
    return text;
}

} // namespace korvane
