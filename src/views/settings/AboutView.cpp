/*
 * Builds the About window: icon, name and version, then four library counts read through live
 * queries, and a closing note. Row i ties together m_queries[i], m_labels[i] and m_counts[i]. When
 * a query reports a change, its row rewrites the number and the name a screen reader hears, and
 * one shared line below the rows says why a read failed. The count labels start empty and are
 * filled as the queries answer.
 */
#include "views/settings/AboutView.h"

#include "app/AppIcon.h"
#include "app/LiveQuery.h"
#include "components/Divider.h"
#include "components/Formatters.h"
#include "models/BuildInfo.h"
#include "models/CachedApp.h"
#include "models/OwnedApp.h"
#include "models/PricePoint.h"
#include "models/WatchedApp.h"
#include "platform/ModelContext.h"
#include "views/settings/FormText.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

namespace korvane {

namespace {

using FormText::Role;
using FormText::Tone;

// Has the store count the rows instead of loading them, and gives the query the view as its
// parent.
template <class Model>
LiveQuery<std::int64_t>* countOf(StoreWorker& worker, QObject* parent)
{
    return new LiveQuery<std::int64_t>(
        worker, modelNames<Model>(), [](ModelContext& store) { return store.fetchCount<Model>(); }, parent);
}

} // namespace

AboutView::AboutView(const PageContext& context, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("aboutSheet"));
    setWindowTitle(tr("About Korvane"));
    setFixedSize(380, 470);
    auto& worker = context.storeWorker;
    // Rows in the order shown.
    m_queries = {countOf<CachedApp>(worker, this), countOf<PricePoint>(worker, this), countOf<WatchedApp>(worker, this),
                 countOf<OwnedApp>(worker, this)};
    // Must keep the order of m_queries: index 2 is the watched apps in both, and a swap would put
    // a right number beside a wrong label.
    m_labels = {tr("Apps known"), tr("Prices recorded"), tr("Watched"), tr("Owned")};

    auto* layout = new QVBoxLayout(this);
    // No side margins here, so the dividers span the full 380; the blocks bring their own 24 on
    // both sides, which leaves 332 for their text.
    layout->setContentsMargins(0, 24, 0, 0);
    layout->setSpacing(0);
    auto* header = new QVBoxLayout;
    header->setContentsMargins(24, 0, 24, 0);
    header->setSpacing(10);
    auto* icon = new QLabel(this);
    icon->setPixmap(AppIcon::make().pixmap(84, 84));
    header->addWidget(icon, 0, Qt::AlignHCenter);
    auto* name = FormText::label(QStringLiteral("Korvane"), Role::title, Tone::primary, this, false);
    name->setObjectName(QStringLiteral("sheetTitle"));
    header->addWidget(name, 0, Qt::AlignHCenter);
    auto* version = FormText::label(versionText(kAppVersion, kAppBuild), Role::caption, Tone::secondary, this, false);
    version->setObjectName(QStringLiteral("versionText"));
    header->addWidget(version, 0, Qt::AlignHCenter);
    auto* tagline = FormText::label(tr("Search, watch and track App Store apps for Mac, iPhone and iPad."),
                                    Role::callout, Tone::secondary, this);
    // The tagline is added without an alignment and fills the row, so its text has to be centred
    // inside the label.
    tagline->setAlignment(Qt::AlignHCenter);
    header->addWidget(tagline);
    layout->addLayout(header);
    layout->addSpacing(18);
    layout->addWidget(makeDivider(this));
    layout->addSpacing(18);

    auto* library = new QVBoxLayout;
    library->setContentsMargins(24, 0, 24, 0);
    library->setSpacing(6);
    auto* heading = FormText::label(tr("Your library"), Role::caption, Tone::secondary, this, false);
    QFont semibold = heading->font();
    semibold.setWeight(QFont::DemiBold);
    heading->setFont(semibold);
    library->addWidget(heading);
    for (std::size_t i = 0; i < m_queries.size(); ++i) {
        auto* row = new QHBoxLayout;
        row->addWidget(FormText::label(m_labels[i], Role::callout, Tone::primary, this, false));
        row->addStretch();
        m_counts[i] = FormText::label(QString(), Role::callout, Tone::primary, this, false);
        // Digits of one width keep the counts in their column.
        QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        digits.setPointSizeF(m_counts[i]->font().pointSizeF());
        digits.setWeight(QFont::Medium);
        m_counts[i]->setFont(digits);
        m_counts[i]->setObjectName(QStringLiteral("count%1").arg(i));
        // Gives the still empty label a spoken name until the first answer comes.
        nameCount(i);
        row->addWidget(m_counts[i]);
        library->addLayout(row);
        connect(m_queries[i], &LiveQueryBase::changed, this, [this, i] {
            showCount(i);
            showFailure();
        });
    }
    // A count that could not be read is no count: a dash, and why under the counts.
    m_failure = FormText::label(QString(), Role::caption, Tone::secondary, this);
    m_failure->setObjectName(QStringLiteral("countsFailure"));
    m_failure->setVisible(false);
    library->addWidget(m_failure);
    layout->addLayout(library);
    layout->addSpacing(18);
    layout->addWidget(makeDivider(this));
    layout->addSpacing(18);
    auto* note = FormText::label(tr("Price history is built from prices Korvane records itself — Apple publishes only "
                                    "an app's current price. Ratings, reviews and version history are read from the "
                                    "App Store's public product pages, and may change without notice."),
                                 Role::caption2, Tone::tertiary, this);
    auto* noteRow = new QVBoxLayout;
    noteRow->setContentsMargins(24, 0, 24, 0);
    noteRow->addWidget(note);
    layout->addLayout(noteRow);
    layout->addStretch();
    layout->addSpacing(18);
}

QString AboutView::versionText(std::optional<std::string_view> shortVersion, std::optional<std::string_view> build)
{
    // A missing value takes the fallback, so two missing ones give "Version 1.0 (1)", while a
    // present but empty string stays empty. The size is passed along because a string_view need
    // not end in a null character.
    const auto text = [](std::optional<std::string_view> value, const char* fallback) -> QString {
        return value ? QString::fromUtf8(value->data(), static_cast<qsizetype>(value->size()))
                     : QLatin1String(fallback);
    };
    return tr("Version %1 (%2)").arg(text(shortVersion, "1.0"), text(build, "1"));
}

QString AboutView::countText(int row) const
{
    return m_counts.at(static_cast<std::size_t>(row))->text();
}

QString AboutView::failureText() const
{
    // Asks isHidden, not the opposite of isVisible: a child label counts as visible only once its
    // window is on screen, so the text can be read here before that.
    return m_failure->isHidden() ? QString() : m_failure->text();
}

void AboutView::showCount(std::size_t row)
{
    // The cast holds because countOf creates every entry of m_queries with this type.
    const auto* query = static_cast<const LiveQuery<std::int64_t>*>(m_queries[row]);
    const auto& count = query->rows();
    m_counts[row]->setText(count ? Formatters::decimal(static_cast<double>(*count)) : QStringLiteral("\u2014"));
    // Comes after setText, since the spoken name takes its number from the label.
    nameCount(row);
}

// A screen reader hears the count with its row's label, and the dash as what it stands for.
void AboutView::nameCount(std::size_t row)
{
    const LiveQueryBase& query = *m_queries[row];
    // Failure is tested first and so wins over a loaded state. A row with 12 watched apps is heard
    // as "Watched: 12".
    const QString value = query.failed()     ? tr("couldn't be read")
                          : query.isLoaded() ? m_counts[row]->text()
                                             : tr("reading…");
    m_counts[row]->setAccessibleName(tr("%1: %2").arg(m_labels[row], value));
}

void AboutView::showFailure()
{
    // One line serves all rows, so the first failed query in row order gives the reason. If the
    // second and fourth fail, the second's text shows; once that one recovers, the next change
    // brings up the fourth's, and the line disappears when none fails.
    const auto failed =
        std::find_if(m_queries.begin(), m_queries.end(), [](const LiveQueryBase* query) { return query->failed(); });
    if (failed == m_queries.end()) {
        m_failure->setVisible(false);
        return;
    }
    m_failure->setText((*failed)->failureText(tr("Couldn't read the library: %1")));
    m_failure->setVisible(true);
}

bool AboutView::isLoaded() const
{
    return std::all_of(m_queries.begin(), m_queries.end(),
                       [](const LiveQueryBase* query) { return query->isLoaded(); });
}

} // namespace korvane
