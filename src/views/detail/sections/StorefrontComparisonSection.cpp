/*
 * Shows a comparison in its stages: the offer, the progress, the failure and the prices. Each
 * change of the state runs refresh(), which gathers what the section draws into one Shown value
 * and calls build() only when that differs from the last. The card is then laid out anew from that
 * value alone. Both buttons lead to the state's requestComparison(), and the answer returns
 * through the same signal, so no result is handled here directly.
 */
#include "views/detail/sections/StorefrontComparisonSection.h"

#include "components/LinkButton.h"
#include "components/StoreFailureNote.h"
#include "components/TintedSymbol.h"
#include "views/detail/AppDetailState.h"
#include "views/detail/DetailText.h"
#include "views/detail/sections/StorefrontPriceGrid.h"

#include <QHBoxLayout>
#include <QStringList>
#include <QVBoxLayout>

namespace korvane {

using Tone = DetailText::Tone;
using Style = Theme::TextStyle;

StorefrontComparisonSection::StorefrontComparisonSection(AppDetailState& state, QWidget* parent)
    : SectionCard(parent)
    , m_state(state)
{
    // Compare Storefronts and Try Again go as the comparison starts, and nothing in the section takes
    // the keyboard until its answers are in: the section holds it meanwhile.
    holdKeyboardOfContent(tr("Price by Storefront"));
    connect(&state, &AppDetailState::changed, this, &StorefrontComparisonSection::refresh);
    refresh();
}

QString StorefrontComparisonSection::introText()
{
    // The number is a constant of this class and is not counted from the storefronts asked, so it
    // has to be kept in step with them.
    return tr("Apple prices apps differently by country. Check this app across %1 storefronts — it costs one "
              "request each, so it runs only when you ask.")
        .arg(kComparedStorefronts);
}

QString StorefrontComparisonSection::failureText()
{
    return tr("Couldn't compare storefronts: none of them answered. Try again.");
}

QString StorefrontComparisonSection::leftOutText()
{
    return tr("The saving and \u201CCheapest\u201D leave out the storefronts that couldn't be checked.");
}

QString StorefrontComparisonSection::failedStorefrontsText(const StorefrontComparison& comparison)
{
    // Storefronts that failed alike share one sentence, in the order they were asked.
    std::vector<std::pair<std::string, QStringList>> byReason;
    // Reads the failure of each row without a check, so failedPrices() must give only rows that
    // have one. If A and C failed with "Busy." and B with "Timed out.", the groups are A, C and
    // then B, which gives "Couldn't check A, C. Busy." and, on the next line, "Couldn't check B.
    // Timed out."
    for (const StorefrontPrice& row : comparison.failedPrices()) {
        const auto same = std::find_if(byReason.begin(), byReason.end(),
                                       [&row](const auto& group) { return group.first == *row.failure; });
        const QString name = QString::fromStdString(row.storefront.name);
        if (same == byReason.end()) {
            byReason.push_back({*row.failure, {name}});
        } else {
            same->second << name;
        }
    }
    QStringList sentences;
    for (const auto& [reason, names] : byReason) {
        sentences << tr("Couldn't check %1.").arg(names.join(QStringLiteral(", "))) + u' ' +
                         QString::fromStdString(reason);
    }
    return sentences.join(u'\n');
}

void StorefrontComparisonSection::refresh()
{
    // A copy, so that dropping an empty result below leaves the state's own untouched.
    std::optional<StorefrontComparison> comparison = m_state.comparison();
    // A comparison that came back empty (the service was busy with another page's) is no result:
    // the section offers the comparison again.
    if (comparison && comparison->prices.empty()) {
        comparison.reset();
    }
    // Anything build() draws from the state has to be a field of Shown. A value read past it could
    // change without the section being built again.
    Shown shown{std::move(comparison), m_state.isComparing(), m_state.comparisonProgress(), m_state.country(),
                m_state.comparisonFailure()};
    // Building replaces the widgets, and with them a button that may hold the keyboard, so signals
    // about other parts of the page end here. Before the first build m_shown is empty and equals
    // no value, so the constructor's call builds in every case.
    if (m_shown == shown) {
        return;
    }
    m_shown = std::move(shown);
    build();
}

void StorefrontComparisonSection::build()
{
    auto* column = replaceContent();
    QWidget* body = content();
    // Needs m_shown to hold a value, which refresh() sets just before the call.
    const Shown& shown = *m_shown;

    // Cleared first, as the section outlives its content and would otherwise still be described by
    // the progress of an earlier build.
    setAccessibleDescription({});
    auto* header = new QHBoxLayout;
    header->addWidget(DetailText::headline(tr("Price by Storefront"), body));
    header->addStretch(1);
    // Progress takes the place of the button. With a result and no progress the header holds the
    // title alone, and asking again is left to the note under the prices.
    if (shown.progress) {
        auto* progress =
            DetailText::label(QString::fromStdString(*shown.progress), Style::caption, Tone::secondary, body);
        progress->setObjectName(QStringLiteral("comparisonProgress"));
        header->addWidget(progress);
        // Read with the section while it holds the keyboard.
        setAccessibleDescription(progress->text());
    } else if (!shown.comparison) {
        auto* compare = new LinkButton(tr("Compare Storefronts"), body);
        compare->setObjectName(QStringLiteral("compareStorefronts"));
        // A comparison may be running before it has any progress to tell; the button then stays in
        // place but cannot start a second one.
        compare->setEnabled(!shown.isComparing);
        connect(compare, &QPushButton::clicked, &m_state, &AppDetailState::requestComparison);
        header->addWidget(compare);
    }
    column->addLayout(header);

    if (!shown.comparison) {
        // While the first comparison runs, the card is the header alone: the last failure and the
        // introduction come back only if it ends without a result.
        if (!shown.isComparing) {
            if (shown.failure) {
                auto* failure = DetailText::label(failureText(), Style::caption, Tone::failure, body);
                failure->setObjectName(QStringLiteral("comparisonFailure"));
                failure->setWordWrap(true);
                column->addWidget(failure);
                // An empty text still means that the comparison failed, only without words of its
                // own: the general sentence then stands alone. No value at all means no failure.
                if (!shown.failure->isEmpty()) {
                    auto* reason = DetailText::label(*shown.failure, Style::caption, Tone::secondary, body);
                    reason->setObjectName(QStringLiteral("comparisonFailureReason"));
                    reason->setWordWrap(true);
                    column->addWidget(reason);
                }
            }
            auto* intro = DetailText::label(introText(), Style::caption, Tone::secondary, body);
            intro->setObjectName(QStringLiteral("comparisonIntro"));
            intro->setWordWrap(true);
            column->addWidget(intro);
        }
        return;
    }
    // Without a saving to name there is no line, and the grid follows the header directly.
    if (const auto saving = shown.comparison->summary()) {
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        const QColor green = FormText::color(palette(), Tone::success);
        auto* symbol = new QLabel(body);
        // Drawn for the screen's pixel ratio, so the symbol stays sharp on a dense display.
        symbol->setPixmap(tintedSymbol(QStringLiteral("arrow.down.circle.fill"), green, 14, devicePixelRatioF()));
        line->addWidget(symbol);
        auto* text =
            DetailText::label(QString::fromStdString(*saving), Style::caption, Tone::success, body, QFont::Medium);
        text->setObjectName(QStringLiteral("comparisonSummary"));
        line->addWidget(text);
        line->addStretch(1);
        column->addLayout(line);
    }
    auto* grid = new StorefrontPriceGrid(body);
    // The country marks the page's own cell. It is part of Shown, so a change of storefront draws
    // the grid again even with the same prices.
    grid->setComparison(*shown.comparison, shown.country);
    column->addWidget(grid);
    if (!shown.comparison->failedPrices().empty()) {
        auto* failed = new StoreFailureNote(body);
        failed->setObjectName(QStringLiteral("comparisonFailedStorefronts"));
        QString told = failedStorefrontsText(*shown.comparison);
        // The cheapest was found among the answers alone: one that failed may be cheaper still.
        if (shown.comparison->summary()) {
            told += u'\n' + leftOutText();
        }
        failed->showFailure(told);
        // Asks the failed storefronts again; the others keep their answers.
        failed->setRetryable(!shown.isComparing);
        connect(failed, &StoreFailureNote::retryRequested, &m_state, &AppDetailState::requestComparison);
        column->addWidget(failed);
    }
    auto* note =
        DetailText::label(tr("Prices are shown in each store's own currency and are not converted. “Cheapest” is "
                             "only marked where storefronts share a currency."),
                          Style::caption2, Tone::tertiary, body);
    note->setObjectName(QStringLiteral("comparisonFootnote"));
    note->setWordWrap(true);
    column->addWidget(note);
}

} // namespace korvane
