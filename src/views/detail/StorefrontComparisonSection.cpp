/*
 * Shows the price comparison of the page's app, or the offer to make one. Each change of the state
 * leads to refresh(), which takes a snapshot of what the section depends on and calls build() only
 * when it differs from the one on screen. build() then replaces the whole content from that
 * snapshot. A click on the button only asks the state for a comparison; the result comes back as
 * another change.
 */
#include "views/detail/StorefrontComparisonSection.h"

#include "components/LinkButton.h"
#include "components/TintedSymbol.h"
#include "components/ToneLabel.h"
#include "views/detail/AppDetailState.h"
#include "views/detail/StorefrontPriceGrid.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace korvane {

using Tone = ToneLabel::Tone;
using Style = Theme::TextStyle;

StorefrontComparisonSection::StorefrontComparisonSection(AppDetailState& state, QWidget* parent)
    : SectionCard(parent)
    , m_state(state)
{
    connect(&state, &AppDetailState::changed, this, &StorefrontComparisonSection::refresh);
    refresh();
}

QString StorefrontComparisonSection::introText()
{
    return tr("Apple prices apps differently by country. Check this app across %1 storefronts — it costs one "
              "request each, so it runs only when you ask.")
        .arg(kComparedStorefronts);
}

void StorefrontComparisonSection::refresh()
{
    std::optional<StorefrontComparison> comparison = m_state.comparison();
    // A comparison that came back empty (the service was busy with another page's) is no result:
    // the section offers the comparison again.
    if (comparison && comparison->prices.empty()) {
        // Only the local copy is reset; the state keeps its empty comparison.
        comparison.reset();
    }
    // The country belongs to the snapshot because the grid is given it: a change of storefront
    // rebuilds the section even when the prices are the same.
    Shown shown{std::move(comparison), m_state.isComparing(), m_state.comparisonProgress(), m_state.country()};
    // The state's signal covers the whole page. Without this check an unrelated change would
    // rebuild the widgets and could take the focus from the button.
    if (m_shown == shown) {
        return;
    }
    // Stored before build(), which reads its snapshot from m_shown.
    m_shown = std::move(shown);
    build();
}

void StorefrontComparisonSection::build()
{
    // Has to be read before the old content is retired. With no focus widget isAncestorOf() gets
    // null and answers false, so the null pointer is not followed; hasFocus() is asked because
    // focusWidget() may name a child that no longer holds the focus.
    const bool hadFocus = m_content && m_content->isAncestorOf(focusWidget()) && focusWidget()->hasFocus();
    retire(m_content);
    m_content = new QWidget(this);
    layout()->addWidget(m_content);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    const Shown& shown = *m_shown;

    auto* header = new QHBoxLayout;
    header->addWidget(ToneLabel::headline(tr("Price by Storefront"), m_content));
    header->addStretch(1);
    // Progress text takes the button's place. A comparison already on hand stays below it
    // meanwhile, and once there is one and no progress, the header is the title alone.
    if (shown.progress) {
        auto* progress = new ToneLabel(QString::fromStdString(*shown.progress), Style::caption, QFont::Normal,
                                       Tone::secondary, m_content);
        progress->setObjectName(QStringLiteral("comparisonProgress"));
        header->addWidget(progress);
    } else if (!shown.comparison) {
        auto* compare = new LinkButton(tr("Compare Storefronts"), Style::callout, m_content);
        compare->setObjectName(QStringLiteral("compareStorefronts"));
        // Covers a comparison that runs but has no progress text yet: the button is there,
        // disabled, and the introduction is left out.
        compare->setEnabled(!shown.isComparing);
        connect(compare, &QPushButton::clicked, &m_state, &AppDetailState::requestComparison);
        header->addWidget(compare);
        if (hadFocus) {
            compare->setFocus();
        }
    }
    column->addLayout(header);

    if (!shown.comparison) {
        if (!shown.isComparing) {
            auto* intro = new ToneLabel(introText(), Style::caption, QFont::Normal, Tone::secondary, m_content);
            intro->setObjectName(QStringLiteral("comparisonIntro"));
            intro->setWordWrap(true);
            column->addWidget(intro);
        }
        return;
    }
    if (const auto saving = shown.comparison->summary()) {
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        const QColor green = ViewTints::color(ViewTints::Tint::green, palette());
        auto* symbol = new QLabel(m_content);
        // The device pixel ratio is passed so that the symbol can be drawn for the screen's
        // density.
        symbol->setPixmap(tintedSymbol(QStringLiteral("arrow.down.circle.fill"), green, 14, devicePixelRatioF()));
        line->addWidget(symbol);
        auto* text =
            new ToneLabel(QString::fromStdString(*saving), Style::caption, QFont::Medium, Tone::primary, m_content);
        text->setObjectName(QStringLiteral("comparisonSummary"));
        text->setTint(ViewTints::Tint::green);
        line->addWidget(text);
        line->addStretch(1);
        column->addLayout(line);
    }
    auto* grid = new StorefrontPriceGrid(m_content);
    grid->setComparison(*shown.comparison, shown.country);
    column->addWidget(grid);
    auto* note = new ToneLabel(tr("Prices are shown in each store's own currency and are not converted. “Cheapest” is "
                                  "only marked where storefronts share a currency."),
                               Style::caption2, QFont::Normal, Tone::tertiary, m_content);
    note->setObjectName(QStringLiteral("comparisonFootnote"));
    note->setWordWrap(true);
    column->addWidget(note);
}

} // namespace korvane
