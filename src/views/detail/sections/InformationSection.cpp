/*
 * Turns the page's store record into a grid of labelled facts, followed by a platform block and a
 * links block when there is something to put in them. Each change signal runs refresh(), which
 * handles the three parts one by one. Each part works out its new content, compares it with the
 * copy kept from the last drawing, and rebuilds its widgets when the two differ. The copies must
 * therefore change together with the widgets, or a later refresh would skip a needed rebuild.
 */
#include "views/detail/sections/InformationSection.h"

#include "app/ShownText.h"
#include "components/AdaptiveGridLayout.h"
#include "components/Divider.h"
#include "components/Formatters.h"
#include "models/ITunesApp.h"
#include "views/detail/AppDetailState.h"
#include "views/detail/DetailText.h"
#include "views/detail/sections/PlatformInfoBlock.h"
#include "views/detail/sections/SectionFailureNote.h"

#include <QCoreApplication>
#include <QStringList>
#include <QVBoxLayout>

namespace korvane {

namespace {

constexpr int kMinimumColumnWidth = 180;
constexpr int kColumnSpacing = 12;
constexpr int kRowSpacing = 16;
// From this many languages on, the cell gives their number instead of the codes.
constexpr std::size_t kLanguagesCounted = 7;

// Lets the free functions here translate under the class's own context, the one the
// QT_TRANSLATE_NOOP marks in facts() name. A different context would leave those labels
// untranslated.
QString informationText(const char* source)
{
    return QCoreApplication::translate("InformationSection", source);
}

QString joined(const std::vector<std::string>& parts)
{
    QStringList list;
    for (const std::string& part : parts) {
        list << ShownText::lineFrom(part);
    }
    return list.join(QStringLiteral(", "));
}

QString languagesText(const std::vector<std::string>& codes)
{
    // Six codes are listed one after another, while seven give "7 languages".
    if (codes.size() >= kLanguagesCounted) {
        return informationText("%1 languages").arg(codes.size());
    }
    return joined(codes);
}

/// A lower block under a divider with 2 points of space above and below it.
QWidget* dividedPart(QWidget* block, QWidget* parent)
{
    auto* part = new QWidget(parent);
    auto* column = new QVBoxLayout(part);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* rule = new QWidget(part);
    auto* ruleColumn = new QVBoxLayout(rule);
    ruleColumn->setContentsMargins(0, 2, 0, 2);
    ruleColumn->addWidget(makeDivider(rule));
    column->addWidget(rule);
    // The block is made without a parent and handed over here, so that part owns both divider and
    // block and the two can be removed as one widget.
    block->setParent(part);
    column->addWidget(block);
    return part;
}

QWidget* factCell(const InformationSection::Fact& fact, QWidget* parent)
{
    auto* cell = new QWidget(parent);
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(DetailText::label(fact.label, Theme::TextStyle::caption, DetailText::Tone::secondary, cell));
    QLabel* value = DetailText::selectable(fact.value, Theme::TextStyle::callout, cell);
    // Read with its heading, as the pair is seen: "Seller: Foo Labs".
    value->setAccessibleName(InformationSection::tr("%1: %2").arg(fact.label, fact.value));
    column->addWidget(value);
    // Takes up spare height below the value, so label and value stay together at the top when a
    // neighbouring cell in the row is taller.
    column->addStretch(1);
    return cell;
}

} // namespace

std::vector<InformationSection::Fact> InformationSection::facts(const ITunesApp& app)
{
    std::vector<Fact> made;
    // Drops missing and empty values alike, which is why the callers below can pass what the
    // record has without checking it. The label arrives as its source text and is translated here.
    const auto add = [&made](const char* label, const std::optional<QString>& value) {
        if (value && !value->isEmpty()) {
            made.push_back({informationText(label), *value});
        }
    };
    const auto plain = [](const std::optional<std::string>& value) -> std::optional<QString> {
        return value ? std::optional(ShownText::lineFrom(*value)) : std::nullopt;
    };
    const auto date = [](const std::optional<Date>& value) -> std::optional<QString> {
        return value ? std::optional(Formatters::mediumDate(*value)) : std::nullopt;
    };
    // A present seller name decides, even when empty; only a missing one falls back to the artist.
    add(QT_TRANSLATE_NOOP("InformationSection", "Seller"), plain(app.sellerName ? app.sellerName : app.artistName));
    add(QT_TRANSLATE_NOOP("InformationSection", "Size"), plain(app.sizeText()));
    // A genre list that is present decides even when empty: it joins to an empty text, which add()
    // drops, and the primary genre is not used in its place.
    add(QT_TRANSLATE_NOOP("InformationSection", "Category"),
        app.genres ? std::optional(joined(*app.genres)) : plain(app.primaryGenreName));
    add(QT_TRANSLATE_NOOP("InformationSection", "Minimum OS"), plain(app.minimumOsVersion));
    add(QT_TRANSLATE_NOOP("InformationSection", "Age Rating"), plain(app.contentAdvisoryRating));
    add(QT_TRANSLATE_NOOP("InformationSection", "Languages"),
        app.languageCodesISO2A ? std::optional(languagesText(*app.languageCodesISO2A)) : std::nullopt);
    // A count of 0 is present and so still makes a "Ratings" fact; shownRecord() has to reset the
    // count for the fact to disappear.
    add(QT_TRANSLATE_NOOP("InformationSection", "Ratings"),
        app.userRatingCount ? std::optional(Formatters::decimal(*app.userRatingCount)) : std::nullopt);
    add(QT_TRANSLATE_NOOP("InformationSection", "Released"), date(app.releaseDate));
    add(QT_TRANSLATE_NOOP("InformationSection", "Last Updated"), date(app.currentVersionReleaseDate));
    add(QT_TRANSLATE_NOOP("InformationSection", "Version"), plain(app.version));
    add(QT_TRANSLATE_NOOP("InformationSection", "Bundle ID"), plain(app.bundleId));
    return made;
}

ITunesApp InformationSection::shownRecord(const AppDetailState& state)
{
    // Works on a copy, so replacing the rating count leaves the state's own record as it is.
    ITunesApp shown = state.app();
    if (const auto rating = state.effectiveRating()) {
        shown.userRatingCount = rating->count;
    } else if (shown.isMacApp()) {
        // A Mac app's record counts no ratings in its lookup: that 0 is no answer, only the catalog's is.
        shown.userRatingCount.reset();
    }
    return shown;
}

InformationSection::InformationSection(AppDetailState& state, QWidget* parent)
    : SectionCard(parent)
    , m_state(state)
    , m_gridHost(new QWidget(this))
    , m_grid(new AdaptiveGridLayout(kMinimumColumnWidth, kColumnSpacing, kRowSpacing, m_gridHost))
{
    m_gridHost->setObjectName(QStringLiteral("informationGrid"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The number of columns depends on the width, and with it the height the grid needs. The
    // host's size policy has to say so for the card's layout to ask for that height.
    policy.setHeightForWidth(true);
    m_gridHost->setSizePolicy(policy);
    layout()->addWidget(DetailText::headline(tr("Information"), this));
    layout()->addWidget(m_gridHost);
    m_platformFailure =
        new SectionFailureNote(state, DetailTask::enrichment, tr("Couldn't load the platform details."), this);
    layout()->addWidget(m_platformFailure);
    connect(&state, &AppDetailState::changed, this, &InformationSection::refresh);
    refresh();
}

bool InformationSection::hasPlatformFacts(const PlatformInfo& info)
{
    return info.requirements || info.minimumMacOSVersion || !info.deviceFamilies.empty() || !info.featureList().empty();
}

void InformationSection::refresh()
{
    refreshFacts();
    refreshPlatform();
    refreshLinks();
}

void InformationSection::refreshFacts()
{
    std::vector<Fact> current = facts(shownRecord(m_state));
    // The count check keeps an empty grid from passing as already drawn. With no facts at all the
    // code below runs again, but has nothing to remove or add.
    if (current == m_shown && m_grid->count() > 0) {
        return;
    }
    // takeAt(0) hands over the first item and moves the others up, until it returns null. The item
    // does not own its widget, so both are deleted.
    while (QLayoutItem* item = m_grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_shown = std::move(current);
    for (const Fact& fact : m_shown) {
        m_grid->addWidget(factCell(fact, m_gridHost));
    }
}

void InformationSection::refreshPlatform()
{
    const PlatformInfo& info = m_state.enrichment().platform;
    // A record without a kind compares unequal, so it counts as not being a Mac app.
    const bool isMacApp = m_state.app().kind == std::optional<std::string>("mac-software");
    // Comes before the early return because a failure can appear or clear while the platform facts
    // stay the same.
    m_platformFailure->follow();
    // The Mac flag is kept with the facts because the block's compatibility line depends on it: a
    // change of the flag alone must also rebuild the block.
    std::optional<std::pair<PlatformInfo, bool>> current;
    if (hasPlatformFacts(info)) {
        current.emplace(info, isMacApp);
    }
    if (current == m_shownPlatform) {
        return;
    }
    m_shownPlatform = std::move(current);
    retire(m_platformPart);
    m_platformPart = nullptr;
    if (m_shownPlatform) {
        m_platformPart = dividedPart(new PlatformInfoBlock(info, isMacApp), this);
        // The platform block stands above the links block.
        static_cast<QVBoxLayout*>(layout())->insertWidget(2, m_platformPart);
    }
}

void InformationSection::refreshLinks()
{
    ITunesApp linked = m_state.app();
    if (!m_state.isRecordOfPage()) {
        // The store's pages of another storefront's record are not this page's: only the seller's site stays.
        linked.artistViewUrl.reset();
        linked.trackViewUrl.reset();
    }
    std::vector<AppLinksBlock::Link> current = AppLinksBlock::links(linked);
    // Besides equal links, the part has to exist exactly when there are links; otherwise it is
    // made or removed below.
    if (current == m_shownLinks && (m_linksPart != nullptr) == !current.empty()) {
        return;
    }
    m_shownLinks = std::move(current);
    retire(m_linksPart);
    m_linksPart = nullptr;
    if (!m_shownLinks.empty()) {
        m_linksPart = dividedPart(new AppLinksBlock(m_shownLinks), this);
        // Appended at the end, so the links come below the grid, the platform block and the
        // failure note.
        layout()->addWidget(m_linksPart);
    }
}

} // namespace korvane
