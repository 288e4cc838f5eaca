/*
 * Draws the top of the detail page from a snapshot of the page's state and redraws it only when
 * that snapshot differs. Each change signal leads to refresh, which compares a new snapshot with
 * the last one: a difference rebuilds the icon, the identity column and the chart badge from
 * scratch, while equality only updates the failure notes. The lines about a record from another
 * storefront are settled after either path, since they depend on the lookup's progress, which the
 * snapshot does not hold. The static helpers choose between the catalog's values and the app
 * record's.
 */
#include "views/detail/sections/DetailHeader.h"

#include "app/AppDefaults.h"
#include "app/AppState.h"
#include "app/PageContext.h"
#include "app/ShownText.h"
#include "components/AccessibleParts.h"
#include "components/AppArtwork.h"
#include "components/CapsuleBadge.h"
#include "components/EditorsChoiceBadge.h"
#include "components/IconTable.h"
#include "components/LinkButton.h"
#include "components/MaintenanceBadge.h"
#include "components/MonetizationBadge.h"
#include "components/PlatformMismatchBadge.h"
#include "components/PurchaseDetailsContext.h"
#include "components/RatingStars.h"
#include "components/TintedSymbol.h"
#include "components/ToolTipText.h"
#include "components/WholeLineLabel.h"
#include "models/StorePrice.h"
#include "models/Storefront.h"
#include "platform/MaintenanceSettings.h"
#include "views/detail/AppDetailState.h"
#include "views/detail/DetailText.h"
#include "views/detail/sections/DetailSections.h"
#include "views/detail/sections/SectionFailureNote.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace korvane {

using Tone = DetailText::Tone;
using Style = Theme::TextStyle;

namespace {

constexpr double kIconSize = 128;

QFont headerTitleFont()
{
    QFont font = Theme::font(Style::body, QFont::DemiBold);
    // Scales the theme's size instead of fixing one: a 10 point body font gives a 15.5 point
    // title. The font must be sized in points, as pointSizeF() is -1 for one sized in pixels.
    font.setPointSizeF(font.pointSizeF() * 1.55);
    return font;
}

// The layout comes back without a parent: the caller has to add it to another layout, which then
// owns it.
QHBoxLayout* row(int spacing)
{
    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(spacing);
    return line;
}

QLabel* separator(QWidget* parent)
{
    QLabel* dot = DetailText::label(QStringLiteral("·"), Style::caption, Tone::tertiary, parent);
    AccessibleParts::markDecorative(*dot);
    return dot;
}

} // namespace

// State and context are kept as references and read again on every rebuild, so both must outlive
// the header. The outer layout made here stays for the header's whole life; only its contents are
// replaced.
DetailHeader::DetailHeader(AppDetailState& state, const PageContext& context, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_context(context)
{
    setObjectName(QStringLiteral("detailHeader"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(20);
    connect(&state, &AppDetailState::changed, this, &DetailHeader::refresh);
    refresh();
}

std::optional<std::string> DetailHeader::developerName(const ITunesApp& app)
{
    return app.sellerName ? app.sellerName : app.artistName;
}

std::optional<std::string> DetailHeader::tagline(const ITunesApp& app, const AppEnrichment& enrichment)
{
    // Presence decides which source is taken, and only then is emptiness tested. A catalog tagline
    // of "" beside an app tagline of "Draw fast" therefore gives nothing, not the app's line.
    const std::optional<std::string> text = enrichment.tagline ? enrichment.tagline : app.tagline;
    return text && !text->empty() ? text : std::nullopt;
}

std::optional<std::string> DetailHeader::editorialBadge(const ITunesApp& app, const AppEnrichment& enrichment)
{
    // Chosen by presence alone: an empty badge from the catalog still takes precedence over the
    // app's.
    return enrichment.editorialBadge ? enrichment.editorialBadge : app.editorialBadge;
}

MonetizationModel DetailHeader::monetizationModel(const ITunesApp& app, const AppEnrichment& enrichment)
{
    if (!enrichment.inAppPurchases.empty()) {
        // A record without a price counts as free here, like one priced 0; with a price of 4.99
        // the listed purchases are judged as those of a paid app.
        const bool isFree = !app.price || *app.price == 0;
        // The qualification is needed: inside the class, the plain name finds this two-argument
        // member and hides the free functions.
        return korvane::monetizationModel(enrichment.inAppPurchases, isFree, app.trackName);
    }
    return korvane::monetizationModel(app);
}

ITunesApp DetailHeader::platformCheckedApp(const ITunesApp& app, const AppEnrichment& enrichment)
{
    // Works on a copy, so the record in the snapshot keeps its own families. Families that are
    // present but empty count as known and are not replaced.
    ITunesApp checked = app;
    if (!app.deviceFamilies && !enrichment.platform.deviceFamilies.empty()) {
        checked.deviceFamilies = enrichment.platform.deviceFamilies;
    }
    return checked;
}

QString DetailHeader::storefrontName(const std::string& code)
{
    const auto& all = Storefront::all();
    // The code must match exactly, case included. One that no storefront has, such as "zz", comes
    // back as "ZZ", so the sentences built around it still name something.
    const auto found = std::find_if(all.begin(), all.end(), [&](const Storefront& row) { return row.code == code; });
    return found != all.end() ? QString::fromStdString(found->name) : QString::fromStdString(code).toUpper();
}

QString DetailHeader::chartHelp(const ChartPosition& position, const std::string& country)
{
    // Both values go in through a single arg call, which replaces the markers in one pass: a "%2"
    // inside the chart's name stays text.
    return tr("%1 on the %2 storefront").arg(ShownText::lineFrom(position.chartName()), storefrontName(country));
}

std::optional<QUrl> DetailHeader::webLink(const std::optional<std::string>& text)
{
    if (!text) {
        return std::nullopt;
    }
    const QUrl url(QString::fromStdString(*text), QUrl::StrictMode);
    // Validity alone is not enough: "https:page" parses as a valid address with the right scheme,
    // yet has no host to open.
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
        return std::nullopt;
    }
    return url;
}

void DetailHeader::refresh()
{
    // The values follow the order of Shown's members, so a new member has to be added at the same
    // place in both. The maintenance thresholds are not read while building; they are here so that
    // a changed setting makes the snapshot differ and the badge is made anew. Ownership that is
    // not known counts as not owned, and ownedFailure tells the two apart when the read failed.
    Shown shown{m_state.app(),
                m_state.enrichment(),
                m_state.ownership().value_or(false),
                m_state.ownedReadFailure(),
                m_state.effectiveRating(),
                m_state.showsMaintenanceRating(),
                readDetailMaintenanceThresholds(m_state.appState().defaults().defaults()),
                m_state.country(),
                m_state.platform(),
                m_state.isRecordOfPage()};
    // On the first call m_shown is empty and so never equal: build has run, and the notes exist,
    // before this branch can use them.
    if (m_shown == shown) {
        // The catalog's failure comes and goes on its own line: the badges, and a popover open on one,
        // stay where they are.
        m_catalogFailure->follow();
        m_flagsFailure->follow();
        followLookup();
        return;
    }
    // Stored before building, because build reads its values from m_shown.
    m_shown = std::move(shown);
    build();
    // Has to come after build, which replaces the very labels this call fills.
    followLookup();
}

// While the page holds the record of another storefront than its own, nothing acts on it: a lookup
// that failed in the page's storefront says why, under the record it names.
void DetailHeader::followLookup()
{
    // While the page's own lookup is out, its price and links are another storefront's: say whose.
    const bool pending = !m_state.isRecordOfPage() && !m_state.failure(DetailTask::lookup);
    // One of three cases holds: the page's own record shows neither line; another storefront's
    // record shows the pending line while no lookup failure is known; once there is one, the
    // pending line gives way to the failure note. With a record from "us" on a page for "de", the
    // pending line names the first storefront as the source and the second as the one awaited.
    m_lookupPending->setVisible(pending);
    if (pending) {
        m_lookupPending->setText(
            tr("Shown as found on the %1 storefront until the app is found on the %2 storefront.")
                .arg(storefrontName(m_state.recordStorefront().country), storefrontName(m_state.country())));
    }
    if (m_state.isRecordOfPage()) {
        m_lookupFailure->clearFailure();
        return;
    }
    // The sentence is made here and not when the note is built, since it names the storefront the
    // record came from.
    m_lookupFailure->setWhat(
        tr("Shown as found on the %1 storefront.").arg(storefrontName(m_state.recordStorefront().country)));
}

// Empties the outer layout and fills it again from the snapshot. Pointers to the old parts, such
// as one taken from maintenanceBadge(), must not be kept across a change of state.
void DetailHeader::build()
{
    auto* outer = static_cast<QHBoxLayout*>(layout());
    // takeAt hands over the layout item but not its widget, so the two are disposed of separately.
    // The outer layout holds widgets only, which is what lets each item's widget go to retire: a
    // stretch or a nested layout added here would give null.
    while (QLayoutItem* item = outer->takeAt(0)) {
        retire(item->widget());
        delete item;
    }
    // Cleared because they point into the parts just retired. identityColumn sets the notes and
    // the pending line again, but the maintenance badge only when it is shown; otherwise it has to
    // stay null.
    m_maintenanceBadge = nullptr;
    m_catalogFailure = nullptr;
    m_flagsFailure = nullptr;
    m_lookupFailure = nullptr;
    m_lookupPending = nullptr;
    const Shown& shown = *m_shown;
    auto* icon = new AppArtwork(AppArtwork::artworkUrl(shown.app), kIconSize, m_context.images, this);
    icon->setObjectName(QStringLiteral("headerIcon"));
    icon->setAccessibleName(tr("App icon"));
    outer->addWidget(icon, 0, Qt::AlignTop);
    outer->addWidget(identityColumn(shown), 1, Qt::AlignTop);
    // Without a chart position nothing is added, and the identity column, the only part with a
    // stretch factor, takes the width.
    if (shown.enrichment.chartPosition) {
        outer->addWidget(chartBadge(*shown.enrichment.chartPosition, shown.country), 0, Qt::AlignTop);
    }
}

QWidget* DetailHeader::identityColumn(const Shown& shown)
{
    const ITunesApp& app = shown.app;
    auto* identity = new QWidget(this);
    identity->setObjectName(QStringLiteral("headerIdentity"));
    auto* column = new QVBoxLayout(identity);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addLayout(titleRow(shown, identity));
    addDeveloper(*column, app, identity);
    if (const auto line = tagline(app, shown.enrichment)) {
        auto* text = DetailText::label(QString::fromStdString(*line), Style::title3, Tone::secondary, identity);
        text->setObjectName(QStringLiteral("headerTagline"));
        text->setWordWrap(true);
        // Caps the wrapped text at two lines: with a line spacing of 20 the label grows to 42
        // pixels at most, the last 2 being slack.
        text->setMaximumHeight(text->fontMetrics().lineSpacing() * 2 + 2);
        column->addSpacing(1);
        column->addWidget(text);
    }
    column->addLayout(ratingRow(shown, identity));
    column->addSpacing(2);
    column->addLayout(badgeRow(shown, identity));
    m_catalogFailure =
        new SectionFailureNote(m_state, DetailTask::enrichment,
                               tr("Couldn't load the chart position, tagline and Editors' Choice."), identity);
    column->addWidget(m_catalogFailure);
    // The badges stand without the looked-up record's flags: the note says they may be incomplete.
    m_flagsFailure = new SectionFailureNote(m_state, DetailTask::flags,
                                            tr("Couldn't load the in-app purchase and Rosetta details."), identity);
    column->addWidget(m_flagsFailure);
    // Made without a sentence of its own; followLookup supplies it when the record is another
    // storefront's.
    m_lookupFailure = new SectionFailureNote(m_state, DetailTask::lookup, QString(), identity);
    m_lookupFailure->setObjectName(QStringLiteral("storefrontLookupFailure"));
    column->addWidget(m_lookupFailure);
    m_lookupPending = DetailText::label(QString(), Style::caption, Tone::secondary, identity);
    m_lookupPending->setObjectName(QStringLiteral("storefrontLookupPending"));
    m_lookupPending->setWordWrap(true);
    // Starts hidden and empty, so it takes no room until followLookup, which refresh runs right
    // after the build, finds a lookup pending.
    m_lookupPending->hide();
    column->addWidget(m_lookupPending);
    column->addSpacing(8);
    column->addLayout(priceRow(shown, identity));
    column->addStretch(1);
    return identity;
}

// A mark beside the name: a tinted symbol and text, with its help.
CapsuleBadge* DetailHeader::titleMark(QWidget* identity, const QString& name, ViewTints::Tint tint,
                                      const QString& symbol, const QString& text, const QString& help)
{
    auto* mark = new CapsuleBadge(identity);
    mark->setObjectName(name);
    CapsuleBadge::Look look;
    look.tint = tint;
    // No wash and no padding: the mark reads as coloured text beside the name and not as a filled
    // capsule.
    look.washOpacity = 0;
    look.padding = QMargins(0, 0, 0, 0);
    mark->setLook(look);
    mark->setSymbol(symbol);
    mark->setText(text);
    mark->setToolTip(help);
    // The help is given twice, as the tooltip needs a pointer to be seen while the description
    // reaches assistive technology. The mark has no action, so it is also kept out of the tab
    // order.
    mark->setAccessibleDescription(help);
    mark->setFocusPolicy(Qt::NoFocus);
    return mark;
}

// The name, and the In My Apps badge when the app is owned.
QBoxLayout* DetailHeader::titleRow(const Shown& shown, QWidget* identity)
{
    const ITunesApp& app = shown.app;
    auto* line = row(8);
    auto* name = new WholeLineLabel(ShownText::lineFrom(app.trackName), identity);
    name->setObjectName(QStringLiteral("headerName"));
    name->setFont(headerTitleFont());
    name->setTextInteractionFlags(Qt::TextSelectableByMouse);
    line->addWidget(name);
    // A mark that My Apps could not be read where that is not known, never the mark's absence.
    if (!shown.ownedFailure.isEmpty()) {
        line->addWidget(titleMark(identity, QStringLiteral("myAppsUnread"), ViewTints::Tint::orange,
                                  QStringLiteral("exclamationmark.triangle.fill"), tr("Couldn't read My Apps"),
                                  shown.ownedFailure));
    }
    // Tested apart from the failure above: ownership that is not known arrives here as false, so a
    // failed read without a known answer shows only the warning mark.
    if (shown.isOwned) {
        line->addWidget(titleMark(identity, QStringLiteral("inMyApps"), ViewTints::Tint::green,
                                  QStringLiteral("checkmark.circle.fill"), tr("In My Apps"),
                                  tr("You already have this app")));
    }
    line->addStretch(1);
    return line;
}

// The developer's name: a link to the developer's page when the store names the developer's id.
void DetailHeader::addDeveloper(QVBoxLayout& column, const ITunesApp& app, QWidget* identity)
{
    // With neither a seller nor an artist the column gets no line at all, not an empty one.
    if (const auto developer = developerName(app)) {
        const QString developerText = ShownText::lineFrom(*developer);
        if (app.artistId) {
            auto* line = row(4);
            auto* link = new LinkButton(developerText, identity);
            link->setObjectName(QStringLiteral("developerLink"));
            link->setFont(Theme::font(Style::title3));
            link->setElidable(true);
            link->setToolTip(toolTipText(tr("See all apps by %1").arg(developerText)));
            // The id and the name are captured as copies, because app belongs to the snapshot,
            // which the next refresh replaces.
            const std::int64_t artistId = *app.artistId;
            connect(link, &QPushButton::clicked, this,
                    [this, artistId, developerText] { emit developerRequested(artistId, developerText); });
            line->addWidget(link);
            auto* chevron = new QLabel(identity);
            chevron->setPixmap(
                tintedSymbol(QStringLiteral("chevron.right"), Theme::blue(palette()), 9, devicePixelRatioF()));
            AccessibleParts::markDecorative(*chevron);
            line->addWidget(chevron);
            line->addStretch(1);
            column.addLayout(line);
        } else {
            auto* plain = DetailText::label(developerText, Style::title3, Tone::secondary, identity);
            plain->setObjectName(QStringLiteral("developerName"));
            plain->setWordWrap(true);
            column.addWidget(plain);
        }
    }
}

// The stars, then the genre and the age rating.
QBoxLayout* DetailHeader::ratingRow(const Shown& shown, QWidget* identity)
{
    const ITunesApp& app = shown.app;
    auto* line = row(10);
    // Value and count come from the same optional, so the stars get both or neither.
    auto* stars = new RatingStars(shown.rating ? std::optional(shown.rating->value) : std::nullopt,
                                  shown.rating ? std::optional(shown.rating->count) : std::nullopt, identity);
    stars->setObjectName(QStringLiteral("headerRating"));
    // Where the lists show that the rating could not be loaded, the header's dash says so too.
    if (!shown.rating && RatingStars::showsFailure(app)) {
        stars->setFailure(QString::fromStdString(*app.flagsFailure));
    }
    line->addWidget(stars);
    // The separator is added together with its field, so an absent one leaves no stray dot:
    // without a genre, an age rating of "4+" follows the stars after a single dot. The object
    // names tell the two labels apart, as they are made by the same code.
    for (const auto& [field, objectName] :
         {std::pair{app.primaryGenreName, "headerGenre"}, std::pair{app.contentAdvisoryRating, "headerAdvisory"}}) {
        if (field) {
            line->addWidget(separator(identity));
            auto* text = DetailText::label(ShownText::lineFrom(*field), Style::caption, Tone::secondary, identity);
            text->setObjectName(QLatin1String(objectName));
            line->addWidget(text);
        }
    }
    line->addStretch(1);
    return line;
}

QBoxLayout* DetailHeader::badgeRow(const Shown& shown, QWidget* identity)
{
    const ITunesApp& app = shown.app;
    auto* badges = row(8);
    // The only badge added on a condition; the other three are in the row in any case and are
    // handed what is known, even when that is nothing.
    if (shown.showsMaintenance) {
        m_maintenanceBadge =
            new MaintenanceBadge(m_state.maintenanceHealth(), shown.enrichment.versions, app.currentVersionReleaseDate,
                                 m_state.appState().defaults(), identity);
        badges->addWidget(m_maintenanceBadge);
    }
    // The purchases are asked where the shown record was answered.
    PurchaseDetailsContext purchaseDetails = PurchaseDetailsContext::from(m_context);
    purchaseDetails.answeredIn = m_state.recordStorefront();
    auto* monetization =
        new MonetizationBadge(monetizationModel(app, shown.enrichment), app, shown.enrichment.inAppPurchases, true,
                              true, std::move(purchaseDetails), identity);
    monetization->setObjectName(QStringLiteral("monetizationBadge"));
    badges->addWidget(monetization);
    // An absent badge is passed on as nullopt and not as an empty text, so the widget can tell the
    // two apart.
    const auto badge = editorialBadge(app, shown.enrichment);
    auto* editors =
        new EditorsChoiceBadge(badge ? std::optional(ShownText::from(*badge)) : std::nullopt, false, identity);
    editors->setObjectName(QStringLiteral("editorsChoiceBadge"));
    badges->addWidget(editors);
    auto* mismatch =
        new PlatformMismatchBadge(platformCheckedApp(app, shown.enrichment), shown.platform, false, identity);
    mismatch->setObjectName(QStringLiteral("platformMismatchBadge"));
    badges->addWidget(mismatch);
    badges->addStretch(1);
    return badges;
}

QBoxLayout* DetailHeader::priceRow(const Shown& shown, QWidget* identity)
{
    const ITunesApp& app = shown.app;
    auto* line = row(12);
    // Decides the colour only; the words come from priceText().
    const bool isFree = StorePrice::isFree(app.price, app.formattedPrice);
    auto* price = DetailText::label(QString::fromStdString(app.priceText()), Style::title3,
                                    isFree ? Tone::success : Tone::primary, identity, QFont::DemiBold);
    price->setObjectName(QStringLiteral("headerPrice"));
    line->addWidget(price);
    // An absent address, or one that webLink turns down, leaves the price standing alone without a
    // button.
    if (const auto link = webLink(app.trackViewUrl)) {
        auto* store = new QPushButton(iconForSymbol("arrow.up.forward.app"), tr("View in App Store"), identity);
        store->setObjectName(QStringLiteral("viewInAppStore"));
        store->setDefault(true);
        store->setToolTip(toolTipText(link->toString()));
        connect(store, &QPushButton::clicked, this, [url = *link] { QDesktopServices::openUrl(url); });
        // The link is the other storefront's page until the app is looked up in the page's own.
        if (!shown.isRecordOfPage) {
            // Disabled and not left out, so the tooltip can say when it becomes available; a
            // disabled button sends no click, so the connection above stays idle. isRecordOfPage
            // is part of the snapshot, so the arrival of the page's own record rebuilds the row
            // with the button enabled.
            store->setEnabled(false);
            store->setToolTip(toolTipText(
                tr("Available once the app is found on the %1 storefront.").arg(storefrontName(shown.country))));
        }
        line->addWidget(store);
    }
    line->addStretch(1);
    return line;
}

QWidget* DetailHeader::chartBadge(const ChartPosition& position, const std::string& country)
{
    // A child of the header and not of the identity column, since it stands beside that column in
    // the outer layout.
    auto* badge = new CapsuleBadge(this);
    badge->setObjectName(QStringLiteral("chartPositionBadge"));
    CapsuleBadge::Look look;
    look.tint = ViewTints::Tint::orange;
    look.padding = QMargins(7, 2, 7, 2);
    badge->setLook(look);
    badge->setSymbol(QStringLiteral("chart.bar.fill"));
    badge->setText(ShownText::lineFrom(position.rankText()));
    badge->setToolTip(chartHelp(position, country));
    // The visible text is just the rank; the full sentence with chart and storefront is what gets
    // read out.
    badge->setAccessibleName(badge->toolTip());
    // The position is shown either way. Only with a usable chart address does the badge take
    // clicks; otherwise it leaves the tab order, as there is nothing to activate.
    if (const auto link = webLink(position.chartURL)) {
        badge->setInteractive(true);
        connect(badge, &QAbstractButton::clicked, this, [url = *link] { QDesktopServices::openUrl(url); });
    } else {
        badge->setFocusPolicy(Qt::NoFocus);
    }
    return badge;
}

} // namespace korvane
