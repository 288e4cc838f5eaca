// The two fields that take a typed price, the target of Configure Alerts and the filters' Max price ›
// Custom…, typed into with every price text Korvane writes in a region.
#include "app/AppSignals.h"
#include "app/Services.h"
#include "app/StoreWorker.h"
#include "components/AppResultsView.h"
#include "components/FilterBar.h"
#include "components/FilterForm.h"
#include "components/FilterFormState.h"
#include "models/Environment.h"
#include "models/UserLocale.h"
#include "platform/ModelContext.h"
#include "support/LocaleGuard.h"
#include "support/QtTestMain.h"
#include "support/Screenshots.h"
#include "support/SearchRig.h"
#include "support/TempXdg.h"
#include "support/WatchlistRowMenu.h"
#include "views/search/SearchField.h"
#include "views/search/SearchPage.h"
#include "views/shell/Destinations.h"
#include "views/watchlist/AlertSettingsSheet.h"
#include "views/watchlist/WatchlistModel.h"
#include "views/watchlist/WatchlistPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QToolButton>
#include <cmath>
#include <map>

using namespace korvane;

namespace {

/// One watched app and the price it is at: the texts of the price are typed into the fields.
struct PricedEntry
{
    const char* currency;
    const char* country;
    double amount;
};

// Prices of four digits and more, of a currency without minor units (yen) and one grouped as India
// groups (rupees).
constexpr PricedEntry kPricedEntries[] = {
    {"USD", "us", 9.99},   {"USD", "us", 1299}, {"JPY", "jp", 1200},
    {"INR", "in", 149999}, {"EUR", "de", 4.99}, {"CHF", "ch", 12},
};

// Prices of the currencies whose signs hold another's: "US$", "A$", "NZ$", "HK$", "MX$", "NT$" and "R$"
// hold the dollar's "$", "R$" and "RON" the rand's "R"; and of the dollar, the peso and the rand.
constexpr PricedEntry kSharedSignEntries[] = {
    {"USD", "us", 4.99},    {"USD", "us", 12999.99}, {"AUD", "au", 1299},  {"NZD", "nz", 4.99},
    {"HKD", "hk", 38},      {"MXN", "mx", 1299},     {"TWD", "tw", 390},   {"BRL", "br", 12999.90},
    {"RON", "ro", 6499.99}, {"CAD", "ca", 1299},     {"CLP", "cl", 12990}, {"ZAR", "za", 12999.90},
};

constexpr std::size_t kYenEntry = 2;
constexpr double kFormerTarget = 0.5;

bool hasMinorUnits(const char* currency)
{
    return QByteArray(currency) != "JPY" && QByteArray(currency) != "CLP";
}

double smallestUnit(const char* currency)
{
    return hasMinorUnits(currency) ? 0.01 : 1.0;
}

/// A text and the amount it names. A text that names none is refused, saying the two amounts it could
/// name, or that it is no price.
struct TypedCase
{
    QString text;
    std::optional<double> amount;
    std::vector<double> twoAmounts = {};
};

const QRegularExpression
    kTwoAmountsSaid(QString::fromUtf8("^\u201C(.*)\u201D could mean (.+) or (.+)\\. Type the amount "
                                      "you mean as written here\\.$"));
const QRegularExpression
    kNoPriceSaid(QString::fromUtf8("^\u201C(.*)\u201D is not a price\\. Type a number, such as (.+)\\.$"));

} // namespace

class TypedPriceFieldsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::SearchRig> m_rig;
    std::unique_ptr<Services> m_services;
    std::unique_ptr<AppSignals> m_signals;
    std::optional<PageContext> m_context;
    std::vector<PricedEntry> m_entries;
    std::vector<double> m_listedPrices;

    ModelContext& store() { return m_rig->store.mainContext(); }

    // Watches an app at each entry's price, with kFormerTarget as its target: their ids, in order.
    std::vector<RecordId> watchEveryEntry()
    {
        std::vector<RecordId> ids;
        for (const PricedEntry& priced : m_entries) {
            ITunesApp app;
            app.trackId = 1 + static_cast<std::int64_t>(ids.size());
            app.trackName = "App " + std::to_string(app.trackId);
            app.price = priced.amount;
            app.currency = priced.currency;
            WatchedApp entry(app, Platform::iphone, priced.country);
            entry.targetPrice = kFormerTarget;
            store().insert(entry);
            ids.push_back(entry.id);
        }
        store().save();
        return ids;
    }

    // The Watchlist page as the sidebar makes it, shown.
    std::unique_ptr<Page> shownWatchlist()
    {
        std::unique_ptr<Page> made(Destinations::standard().row(SidebarItem::watchlist).makePage(*m_context));
        made->resize(700, 900);
        made->show();
        return made;
    }

    // The search page with a result just below, at and just above each entry's price.
    std::unique_ptr<SearchPage> searchPageListingEveryPrice()
    {
        std::vector<std::string> apps;
        m_listedPrices.clear();
        for (const PricedEntry& entry : m_entries) {
            for (const double step : {-1.0, 0.0, 1.0}) {
                const double price = std::round((entry.amount + step * smallestUnit(entry.currency)) * 100) / 100;
                m_listedPrices.push_back(price);
                apps.push_back(test::searchAppJson(100 + static_cast<std::int64_t>(apps.size()), "Priced", "software",
                                                   "Productivity", price));
            }
        }
        m_rig->server.answerWith("/search", [apps](const test::RecordedRequest&) { return test::searchReply(apps); });
        auto page = std::make_unique<SearchPage>(*m_context, m_rig->dependencies());
        page->resize(900, 640);
        page->show();
        page->searchField().lineEdit()->setText(QStringLiteral("priced"));
        m_rig->pause.advance(SearchPipeline::kPause);
        [[maybe_unused]] const bool searched = QTest::qWaitFor(
            [&] { return !page->pipeline().isSearching() && page->resultsView().model().rowCount() > 0; });
        return page;
    }

    // Opens the filters and chooses Max price › Custom…, as a user does; false when the form did not open.
    static bool chooseCustomMaximum(SearchPage& search)
    {
        search.filterBar().filtersButton()->click();
        if (search.filterBar().filterForm() == nullptr) {
            return false;
        }
        auto* maxPrice = search.filterBar().filterForm()->findChild<QComboBox*>("maxPrice");
        const int custom = maxPrice->findText(QStringLiteral("Custom…"));
        maxPrice->setCurrentIndex(custom);
        emit maxPrice->activated(custom);
        return true;
    }

    // What the filter bar counts with the maximum price at `maximum` (none: every result).
    QString countWith(std::optional<double> maximum) const
    {
        const auto total = static_cast<std::int64_t>(m_listedPrices.size());
        const auto shown = std::count_if(m_listedPrices.begin(), m_listedPrices.end(),
                                         [&](double price) { return !maximum || price <= *maximum; });
        return FilterBar::countText(shown, total);
    }

    // The entry's Configure Alerts, chosen from its card's menu.
    static QPointer<AlertSettingsSheet> openAlertSheet(WatchlistPage& page, RecordId id)
    {
        if (!test::chooseFromWatchlistRowMenu(page, id, QStringLiteral("Configure Alerts…"))) {
            return nullptr;
        }
        return page.findChild<AlertSettingsSheet*>();
    }

    // The price the entry's Configure Alerts shows after "Currently ": Korvane's own text of it.
    static std::optional<QString> shownPrice(WatchlistPage& page, RecordId id)
    {
        QPointer<AlertSettingsSheet> sheet = openAlertSheet(page, id);
        if (sheet.isNull()) {
            return std::nullopt;
        }
        std::optional<QString> shown;
        for (const QLabel* label : sheet->findChildren<QLabel*>()) {
            if (label->text().startsWith(QStringLiteral("Currently "))) {
                shown = label->text().mid(QStringLiteral("Currently ").size());
            }
        }
        sheet->reject();
        if (!QTest::qWaitFor([&] { return sheet.isNull(); })) {
            return std::nullopt;
        }
        return shown;
    }

    // The texts of the entry's price in the user's region: as the sheet shows it, as an axis rounds
    // it, as the target field and the filter field write it, and the store's yen.
    static std::vector<TypedCase> casesOf(const PricedEntry& priced, const QString& shown)
    {
        std::vector<TypedCase> cases;
        const auto add = [&cases](const QString& text, std::optional<double> amount) {
            if (std::none_of(cases.begin(), cases.end(), [&](const TypedCase& added) { return added.text == text; })) {
                cases.push_back({text, amount});
            }
        };
        add(shown, priced.amount);
        add(AlertSettingsSheet::targetText(priced.amount), priced.amount);
        add(FilterFormState::priceFieldText(priced.amount), priced.amount);
        if (priced.amount == std::round(priced.amount)) {
            add(QString::fromStdString(UserLocale::wholeCurrencyText(priced.amount, priced.currency)), priced.amount);
        }
        if (QByteArray(priced.currency) == "JPY") {
            add(QStringLiteral("¥1,200"), 1200.0);
            add(QStringLiteral("¥1.200"), 1200.0);
        }
        return cases;
    }

    // Types the text into the entry's target and presses Return: the amount is stored, or the sheet
    // says why it takes no amount (put in `said`) and the stored target stays. The target is set back
    // afterwards.
    void typeTarget(WatchlistPage& page, RecordId id, const char* currency, const TypedCase& typed,
                    QString* said = nullptr)
    {
        const QString named = typed.text + QStringLiteral(" for ") + QLatin1String(currency);
        QPointer<AlertSettingsSheet> sheet = openAlertSheet(page, id);
        QVERIFY2(sheet != nullptr, qPrintable(named));
        QVERIFY2(sheet->findChild<QCheckBox*>("useTarget")->isChecked(), qPrintable(named));
        auto* target = sheet->findChild<QLineEdit*>("targetPrice");
        target->setFocus();
        target->selectAll();
        target->insert(typed.text); // as typed: key clicks carry Latin-1 only
        QTest::keyClick(target, Qt::Key_Return);
        if (typed.amount) {
            QVERIFY2(sheet.isNull() || !sheet->isVisible(), qPrintable(named));
        } else {
            auto* error = sheet->findChild<QLabel*>("targetPriceError");
            QVERIFY2(error->isVisible(), qPrintable(named));
            if (said != nullptr) {
                *said = error->text();
            }
            sheet->reject();
        }
        QTRY_VERIFY2(sheet.isNull(), qPrintable(named));
        m_context->storeWorker.waitForDone();
        const std::optional<double> stored = store().record<WatchedApp>(id)->targetPrice;
        const QString storedText = stored ? QString::number(*stored, 'g', 12) : QStringLiteral("none");
        QVERIFY2(stored == (typed.amount ? typed.amount : std::optional<double>(kFormerTarget)),
                 qPrintable(named + QStringLiteral(" stored ") + storedText));
        store().amend<WatchedApp>(id, [](WatchedApp& entry) { entry.targetPrice = kFormerTarget; });
        store().save();
        // The next sheet opens from the entry as the page shows it.
        QTRY_VERIFY(
            std::any_of(page.model().watched().begin(), page.model().watched().end(), [id](const WatchedApp& shown) {
                return shown.id == id && shown.targetPrice == kFormerTarget;
            }));
    }

    // Types a text the target refuses: the sheet names the two amounts it could mean, each of which the
    // target takes as written there, or says it is no price and gives an example the target takes,
    // whole for a currency without minor units. What the sheet said goes into `said`.
    void typeRefusedTarget(WatchlistPage& page, RecordId id, const char* currency, const TypedCase& typed,
                           QString& said)
    {
        typeTarget(page, id, currency, typed, &said);
        if (QTest::currentTestFailed()) {
            return;
        }
        if (!typed.twoAmounts.empty()) {
            const QRegularExpressionMatch match = kTwoAmountsSaid.match(said);
            QVERIFY2(match.hasMatch() && match.captured(1) == typed.text.trimmed(), qPrintable(said));
            typeTarget(page, id, currency, {match.captured(2), typed.twoAmounts[0]});
            typeTarget(page, id, currency, {match.captured(3), typed.twoAmounts[1]});
            return;
        }
        const QRegularExpressionMatch match = kNoPriceSaid.match(said);
        QVERIFY2(match.hasMatch() && match.captured(1) == typed.text.trimmed(), qPrintable(said));
        typeTarget(page, id, currency, {match.captured(2), hasMinorUnits(currency) ? 4.99 : 1200.0});
    }

    // Types the text into the filters' Max price › Custom… and presses Return: the maximum and the
    // count follow the amount, and the note beside the field says what `said` holds (nothing when the
    // text sets a maximum).
    void typeMaximum(SearchPage& search, const TypedCase& typed, const QString& said)
    {
        FilterForm* form = search.filterBar().filterForm();
        QVERIFY(form != nullptr);
        auto* field = form->findChild<QLineEdit*>("customPrice");
        auto* note = form->findChild<QLabel*>("customPriceRefusal");
        QVERIFY(field != nullptr && note != nullptr);
        field->setFocus();
        field->selectAll();
        field->insert(typed.text); // as typed: key clicks carry Latin-1 only
        QTest::keyClick(field, Qt::Key_Return);
        const std::optional<double> maximum = search.filterBar().filters().maxPrice;
        const QString shown = search.filterBar().countTexts().join(QLatin1Char(' '));
        const QString named = typed.text + QStringLiteral(": maximum ") +
                              (maximum ? QString::number(*maximum, 'g', 12) : QStringLiteral("none")) +
                              QStringLiteral(", ") + shown + QStringLiteral(", note ") + note->text();
        QVERIFY2(maximum == typed.amount, qPrintable(named));
        QVERIFY2(shown == countWith(typed.amount), qPrintable(named));
        QVERIFY2(note->isVisibleTo(form) == !said.isEmpty(), qPrintable(named));
        QVERIFY2(said.isEmpty() || note->text() == said, qPrintable(named));
        QCOMPARE(field->accessibleDescription(), said);
    }

private slots:

    void init()
    {
        m_rig = std::make_unique<test::SearchRig>();
        Environment::overrideValue("KORVANE_SEARCH_URL", m_rig->server.baseUrl());
        Environment::overrideValue("KORVANE_WEB_URL", m_rig->server.baseUrl());
        m_services = std::make_unique<Services>(m_rig->defaults, m_rig->store);
        m_signals = std::make_unique<AppSignals>();
        m_context.emplace(PageContext::make(m_rig->appState, *m_services, *m_signals));
    }

    void cleanup()
    {
        m_context.reset();
        m_signals.reset();
        m_services.reset();
        m_rig.reset();
    }

    // Each region as the desktops' region settings write it: its language, prices and numbers. The
    // regions whose currency's sign is part of another's are given the prices of those currencies too.
    void everyPriceKorvaneWritesReadsBackInBothFields_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("monetary");
        QTest::addColumn<QString>("numeric");
        QTest::addColumn<bool>("sharedSigns");
        QTest::addColumn<QStringList>("twoAmounts"); // texts that could name 1.299 or 1299 there
        const auto row = [](const char* name, const char* lang, const char* monetary, const char* numeric,
                            bool sharedSigns, QStringList twoAmounts = {}) {
            QTest::newRow(name) << QString::fromLatin1(lang) << QString::fromLatin1(monetary)
                                << QString::fromLatin1(numeric) << sharedSigns << twoAmounts;
        };
        row("de_DE", "de_DE.UTF-8", "de_DE.UTF-8", "de_DE.UTF-8", false);
        row("fr_FR", "fr_FR.UTF-8", "fr_FR.UTF-8", "fr_FR.UTF-8", false, {QStringLiteral("1.299")});
        row("de_CH", "de_CH.UTF-8", "de_CH.UTF-8", "de_CH.UTF-8", false, {QStringLiteral("1,299")});
        row("en_GB", "en_GB.UTF-8", "en_GB.UTF-8", "en_GB.UTF-8", false);
        row("en_IN", "en_IN.UTF-8", "en_IN.UTF-8", "en_IN.UTF-8", false);
        row("ja_JP", "ja_JP.UTF-8", "ja_JP.UTF-8", "ja_JP.UTF-8", false);
        row("ar_EG, prices of en_US", "ar_EG.UTF-8", "en_US.UTF-8", "ar_EG.UTF-8", false);
        row("en_US, prices of de_DE, numbers of fr_FR", "en_US.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8", false,
            {QStringLiteral("1.299")});
        row("fr_CA", "fr_CA.UTF-8", "fr_CA.UTF-8", "fr_CA.UTF-8", true, {QStringLiteral("1.299")});
        row("es_CL", "es_CL.UTF-8", "es_CL.UTF-8", "es_CL.UTF-8", true);
        row("en_ZA", "en_ZA.UTF-8", "en_ZA.UTF-8", "en_ZA.UTF-8", true, {QStringLiteral("1.299")});
    }

    // Every text of each entry's price that Korvane writes in the region (the sheet's "Currently",
    // the price rounded as an axis marks it, the target field's and the filter field's own texts),
    // the store's yen and a number with an exponent, typed into the app's target and into the
    // filters' Max price › Custom…: the target stored and the maximum set are the price. A text that
    // could name two amounts, or that is no price, is refused in both with the same words, and sets
    // no maximum.
    void everyPriceKorvaneWritesReadsBackInBothFields()
    {
        QFETCH(QString, lang);
        QFETCH(QString, monetary);
        QFETCH(QString, numeric);
        QFETCH(bool, sharedSigns);
        QFETCH(QStringList, twoAmounts);
        const test::LocaleGuard region(test::RegionSettings{lang.toStdString(), lang.toStdString()});
        const test::ScopedEnv prices("LC_MONETARY", monetary.toStdString());
        const test::ScopedEnv numbers("LC_NUMERIC", numeric.toStdString());

        m_entries.assign(std::begin(kPricedEntries), std::end(kPricedEntries));
        if (sharedSigns) {
            m_entries.insert(m_entries.end(), std::begin(kSharedSignEntries), std::end(kSharedSignEntries));
        }
        const std::vector<RecordId> ids = watchEveryEntry();
        const std::unique_ptr<Page> made = shownWatchlist();
        auto* watchlist = qobject_cast<WatchlistPage*>(made.get());
        QVERIFY(watchlist != nullptr);
        QTRY_COMPARE(watchlist->model().watched().size(), m_entries.size());

        std::vector<std::pair<std::size_t, TypedCase>> cases;
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            const std::optional<QString> shown = shownPrice(*watchlist, ids[i]);
            QVERIFY(shown.has_value());
            for (const TypedCase& typed : casesOf(m_entries[i], *shown)) {
                cases.emplace_back(i, typed);
            }
        }
        // A number with an exponent is read as C writes it; the texts that could name two amounts are
        // refused, in the first entry's target.
        cases.emplace_back(0, TypedCase{QStringLiteral("1e2"), 100.0});
        for (const QString& text : twoAmounts) {
            cases.emplace_back(0, TypedCase{text, std::nullopt, {1.299, 1299}});
        }
        std::map<QString, QString> said;
        for (const auto& [entry, typed] : cases) {
            if (typed.amount) {
                typeTarget(*watchlist, ids[entry], m_entries[entry].currency, typed);
            } else {
                typeRefusedTarget(*watchlist, ids[entry], m_entries[entry].currency, typed, said[typed.text]);
            }
            if (QTest::currentTestFailed()) {
                return;
            }
        }
        // Yen have no fraction: a bare "1,200" or "1.200" in a yen target is twelve hundred where the
        // region groups digits with its separator, and could name 1.2 or 1,200 anywhere else. A price
        // in yen with a fraction is none, and the example the sheet gives is whole.
        const std::string grouping = UserLocale::separators(UserLocale::Category::numeric).grouping;
        for (const QString& bare : {QStringLiteral("1,200"), QStringLiteral("1.200")}) {
            const bool grouped = bare.mid(1, 1).toStdString() == grouping;
            QString yenSaid;
            if (grouped) {
                typeTarget(*watchlist, ids[kYenEntry], "JPY", {bare, 1200.0});
            } else {
                typeRefusedTarget(*watchlist, ids[kYenEntry], "JPY", {bare, std::nullopt, {1.2, 1200}}, yenSaid);
            }
            if (QTest::currentTestFailed()) {
                return;
            }
        }
        QString yenSaid;
        typeRefusedTarget(*watchlist, ids[kYenEntry], "JPY", {QStringLiteral("¥4,99"), std::nullopt}, yenSaid);
        if (QTest::currentTestFailed()) {
            return;
        }

        std::unique_ptr<SearchPage> search = searchPageListingEveryPrice();
        QCOMPARE(search->filterBar().countTexts(), QStringList{countWith(std::nullopt)});
        QVERIFY(chooseCustomMaximum(*search));
        for (const auto& [entry, typed] : cases) {
            typeMaximum(*search, typed, typed.amount ? QString() : said[typed.text]);
            if (QTest::currentTestFailed()) {
                return;
            }
        }
        // A text of no price is said to be none, with an example the field takes; so is a maximum of 0.
        FilterForm* form = search->filterBar().filterForm();
        auto* field = form->findChild<QLineEdit*>("customPrice");
        auto* note = form->findChild<QLabel*>("customPriceRefusal");
        const QRegularExpression aboveZeroSaid(
            QStringLiteral("^A maximum must be above 0\\. Type a number, such as (.+)\\.$"));
        for (const auto& [none, saying] :
             {std::pair{QStringLiteral("abc"), &kNoPriceSaid}, std::pair{QStringLiteral("0"), &aboveZeroSaid}}) {
            field->selectAll();
            field->insert(none);
            QTest::keyClick(field, Qt::Key_Return);
            QVERIFY2(!search->filterBar().filters().maxPrice.has_value(), qPrintable(none));
            QVERIFY2(note->isVisibleTo(form), qPrintable(none));
            test::keepScreenshot(
                *form->window(),
                QStringLiteral("filter-price-refused-%1-%2").arg(QLatin1String(QTest::currentDataTag()), none));
            const QRegularExpressionMatch match = saying->match(note->text());
            QVERIFY2(match.hasMatch(), qPrintable(note->text()));
            const QString given = match.captured(match.lastCapturedIndex());
            field->selectAll();
            field->insert(given);
            QTest::keyClick(field, Qt::Key_Return);
            QVERIFY2(search->filterBar().filters().maxPrice.has_value(), qPrintable(given));
            QVERIFY2(!note->isVisibleTo(form), qPrintable(given));
        }
    }

    void aPriceIsNeverReadAsAThousandTimesItsAmount_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("thousands"); // the amount the text names with its digits grouped
        QTest::addColumn<bool>("read");        // else refused: it could mean a thousandth of that
        const auto row = [](const char* locale, const char* currency, const char* country, const QString& text,
                            double thousands, bool read) {
            const QString name = QLatin1String(locale) + QStringLiteral(": ") + text;
            QTest::newRow(name.toUtf8().constData()) << QString::fromLatin1(locale) << QString::fromLatin1(currency)
                                                     << QString::fromLatin1(country) << text << thousands << read;
        };
        // Three digits after the region's decimal mark, more than the currency's fraction.
        row("de_DE", "USD", "us", QStringLiteral("4,999 US$"), 4999, false);
        row("de_DE", "EUR", "de", QStringLiteral("1,299 €"), 1299, false);
        row("en_US", "USD", "us", QStringLiteral("$1.299"), 1299, false);
        row("fr_CA", "USD", "us", QStringLiteral("4,999 US$"), 4999, false);
        row("en_ZA", "ZAR", "za", QStringLiteral("R4,999"), 4999, false);
        row("en_IN", "INR", "in", QStringLiteral("₹4.999"), 4999, false);
        // What the region groups digits with, and the dollar as the region writes it, with plain spaces.
        row("es_CL", "CLP", "cl", QStringLiteral("$1.299"), 1299, true);
        row("fr_CA", "USD", "us", QStringLiteral("1 299,00 $ US"), 1299, true);
    }

    // Typed into an app's target and into the filters' Max price › Custom…: the amount is stored and
    // set as the maximum, or both refuse the text with the same note naming the two amounts it could
    // mean, each of which the target then takes as written there.
    void aPriceIsNeverReadAsAThousandTimesItsAmount()
    {
        QFETCH(QString, locale);
        QFETCH(QString, currency);
        QFETCH(QString, country);
        QFETCH(QString, text);
        QFETCH(double, thousands);
        QFETCH(bool, read);
        const std::string lang = locale.toStdString() + ".UTF-8";
        const test::LocaleGuard region(test::RegionSettings{lang, lang});
        const std::string code = currency.toStdString();
        const std::string storefront = country.toStdString();
        m_entries = {PricedEntry{code.c_str(), storefront.c_str(), 1299}};
        const RecordId entry = watchEveryEntry().front();
        const std::unique_ptr<Page> made = shownWatchlist();
        auto* watchlist = qobject_cast<WatchlistPage*>(made.get());
        QVERIFY(watchlist != nullptr);
        QTRY_COMPARE(watchlist->model().watched().size(), std::size_t{1});

        const TypedCase typed =
            read ? TypedCase{text, thousands} : TypedCase{text, std::nullopt, {thousands / 1000, thousands}};
        QString said;
        if (read) {
            typeTarget(*watchlist, entry, code.c_str(), typed);
        } else {
            typeRefusedTarget(*watchlist, entry, code.c_str(), typed, said);
        }
        if (QTest::currentTestFailed()) {
            return;
        }

        std::unique_ptr<SearchPage> search = searchPageListingEveryPrice();
        QVERIFY(chooseCustomMaximum(*search));
        typeMaximum(*search, typed, said);
    }
};

KORVANE_QTEST_MAIN(TypedPriceFieldsTest)
#include "TypedPriceFieldsTest.moc"
