/*
 * Checks the text a comparison is made of: the labelled rows, the subtitle and the proposed PDF
 * file name, from records built in memory, with no window and no request. The data-driven tests
 * come in pairs: a `_data` method fills the columns and the method of the same name fetches them
 * once per row. The expected prices, counts and dates are spelled the US way, so a locale guard
 * stands around every test.
 */
#include "views/compare/CompareExporter.h"

#include "support/AppRecord.h"
#include "support/LocaleGuard.h"
#include "support/QtTestMain.h"
#include "views/compare/ComparePrintView.h"

using namespace korvane;
using namespace korvane::test;

// QTest keeps column values in QVariant, so a type used in addColumn() and QFETCH has to be known
// to the meta-type system. The declaration must stand outside any namespace.
Q_DECLARE_METATYPE(std::vector<korvane::CompareEntry>)
Q_DECLARE_METATYPE(std::vector<korvane::InAppPurchase>)

namespace {

CompareEntry entry(std::int64_t id, const std::string& name, const std::string& country)
{
    return {appRecord(id, name), Platform::iphone, country};
}

QStringList labels(const std::vector<CompareExporter::Row>& rows)
{
    QStringList result;
    for (const auto& row : rows) {
        result.append(row.label);
    }
    return result;
}

// A missing row gives a text no expectation holds, so a misspelt or dropped label fails the
// comparison instead of passing as an empty list.
QStringList valuesOf(const std::vector<CompareExporter::Row>& rows, const QString& label)
{
    for (const auto& row : rows) {
        if (row.label == label) {
            return row.values;
        }
    }
    return {QStringLiteral("no such row")};
}

InAppPurchase purchase(bool subscription, std::optional<double> price, std::optional<std::string> currency,
                       std::optional<std::string> period)
{
    InAppPurchase made;
    made.name = "P";
    made.isSubscription = subscription;
    made.price = price;
    made.currencyCode = std::move(currency);
    made.recurringPeriod = std::move(period);
    return made;
}

} // namespace

class CompareExporterTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<LocaleGuard> m_locale;

private slots:

    // Runs before every test function and again before every data row.
    void init() { m_locale = std::make_unique<LocaleGuard>("en_US.UTF-8", "UTC"); }

    // Dropped here because the assignment in init() builds the new guard before it destroys the
    // old one; without the reset two guards would overlap.
    void cleanup() { m_locale.reset(); }

    void rowsAndSubtitleFollowTheStorefronts()
    {
        // The order counts, as the whole list is compared. Both apps are in one storefront, so no
        // row names it.
        const QStringList facts = {
            QStringLiteral("Price"),      QStringLiteral("Rating"),       QStringLiteral("Ratings"),
            QStringLiteral("Developer"),  QStringLiteral("Category"),     QStringLiteral("Size"),
            QStringLiteral("Version"),    QStringLiteral("Last updated"), QStringLiteral("Released"),
            QStringLiteral("Minimum OS"), QStringLiteral("Age rating"),   QStringLiteral("Languages"),
            QStringLiteral("Platform"),   QStringLiteral("Purchases"),    QStringLiteral("Cheapest / year")};
        const std::vector<CompareEntry> sameStore = {entry(1, "A", "us"), entry(2, "B", "us")};
        QCOMPARE(labels(CompareExporter::rows(sameStore, {}, QStringLiteral("—"))), facts);
        QCOMPARE(ComparePrintView::subtitle(sameStore), QStringLiteral("2 apps · US storefront"));

        // Two storefronts put a row ahead of the 15 facts, which makes 16.
        const std::vector<CompareEntry> mixed = {entry(1, "A", "us"), entry(2, "B", "gb")};
        const auto rows = CompareExporter::rows(mixed, {}, QStringLiteral("…"));
        QCOMPARE(rows.front(), (CompareExporter::Row{QStringLiteral("Storefront"), {"US", "GB"}}));
        QCOMPARE(rows.size(), std::size_t{16});
        QCOMPARE(ComparePrintView::subtitle(mixed), QStringLiteral("2 apps · mixed storefronts"));

        // Without entries the labels stay and each row has no values. The labels are compared
        // first because all_of() is also true for an empty list.
        const auto none = CompareExporter::rows({}, {}, QStringLiteral("—"));
        QCOMPARE(labels(none), facts);
        QVERIFY(std::all_of(none.begin(), none.end(), [](const auto& row) { return row.values.isEmpty(); }));
        // No entries means no common storefront, so the empty list reads as mixed.
        QCOMPARE(ComparePrintView::subtitle({}), QStringLiteral("0 apps · mixed storefronts"));
        QCOMPARE(ComparePrintView::subtitle({entry(1, "A", "de")}), QStringLiteral("1 app · DE storefront"));
    }

    void factsOfOneApp_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("full");
        QTest::addColumn<QString>("bare");
        QTest::newRow("price") << "Price"
                               << "$2.50"
                               << "Free";
        // 4.44 is shown with one decimal, 4.4. The bare app has an average of 5 but no ratings,
        // and an average nobody gave is shown as a dash.
        QTest::newRow("rating") << "Rating"
                                << "★ 4.4"
                                << "—";
        QTest::newRow("ratings") << "Ratings"
                                 << "12,345"
                                 << "—";
        QTest::newRow("developer") << "Developer"
                                   << "Seller"
                                   << "—";
        // Sizes arrive as text in bytes and are shown in decimal units: 1500000 gives 1.5 MB. "12
        // MB" is not a plain number, so it gives a dash.
        QTest::newRow("size") << "Size"
                              << "1.5 MB"
                              << "—";
        QTest::newRow("updated") << "Last updated"
                                 << "Mar 5, 2024"
                                 << "—";
        QTest::newRow("languages") << "Languages"
                                   << "34"
                                   << "—";
        QTest::newRow("platform") << "Platform"
                                  << "Mac"
                                  << "iPhone / iPad";
        // No purchases are passed for either app, so both cells show the placeholder the caller
        // hands in.
        QTest::newRow("purchases not loaded") << "Purchases"
                                              << "…"
                                              << "…";
    }

    void factsOfOneApp()
    {
        QFETCH(QString, label);
        QFETCH(QString, full);
        QFETCH(QString, bare);
        // Seller and artist differ on purpose: the Developer row expects the seller, so taking the
        // artist would fail.
        ITunesApp app = appRecord(1, "Full", 2.5);
        app.currency = "USD";
        app.averageUserRating = 4.44;
        app.userRatingCount = 12345;
        app.sellerName = "Seller";
        app.artistName = "Artist";
        app.fileSizeBytes = "1500000";
        app.currentVersionReleaseDate = parseIso8601("2024-03-05T10:00:00Z");
        app.languageCodesISO2A = std::vector<std::string>(34, "EN");
        app.kind = "mac-software";
        ITunesApp thin = appRecord(2, "Bare", 0.0);
        thin.formattedPrice = "";
        thin.averageUserRating = 5;
        thin.userRatingCount = 0;
        thin.fileSizeBytes = "12 MB";
        thin.languageCodesISO2A = std::vector<std::string>();
        // Both apps go through one call, so every row also checks that the values keep the order
        // of the entries.
        const std::vector<CompareEntry> entries = {{app, Platform::mac, "us"}, {thin, Platform::iphone, "us"}};
        QCOMPARE(valuesOf(CompareExporter::rows(entries, {}, QStringLiteral("…")), label), (QStringList{full, bare}));
    }

    void purchasesAndTheCheapestYear_data()
    {
        QTest::addColumn<std::vector<InAppPurchase>>("list");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("cheapest");
        QTest::newRow("none") << std::vector<InAppPurchase>{} << "No in-app purchases"
                              << "—";
        // The monthly price comes to 12 × 4.99 = 59.88 a year, so the yearly 39.99 is the cheaper
        // one.
        QTest::newRow("monthly and yearly")
            << std::vector<InAppPurchase>{purchase(true, 4.99, "USD", "P1M"), purchase(true, 39.99, "USD", "P1Y")}
            << "Has subscription"
            << "$39.99";
        // A period of zero days cannot be scaled to a year, so there is no yearly price to show.
        QTest::newRow("period of no length")
            << std::vector<InAppPurchase>{purchase(true, 4.99, "USD", "P0D")} << "Has subscription"
            << "—";
        // The first purchase has no currency, and the row stays a dash although the second would
        // come to 59.88 a year.
        QTest::newRow("first without currency")
            << std::vector<InAppPurchase>{purchase(false, 1.99, std::nullopt, std::nullopt),
                                          purchase(true, 4.99, "USD", "P1M")}
            << "Buy once or subscribe"
            << "—";
    }

    void purchasesAndTheCheapestYear()
    {
        QFETCH(std::vector<InAppPurchase>, list);
        QFETCH(QString, kind);
        QFETCH(QString, cheapest);
        const CompareEntry one = entry(5, "App", "us");
        // Purchases are looked up by id and country joined with a dash. Under any other key the
        // rows would show the placeholder.
        const auto rows = CompareExporter::rows({one}, {{"5-us", list}}, QStringLiteral("…"));
        QCOMPARE(valuesOf(rows, QStringLiteral("Purchases")), QStringList{kind});
        QCOMPARE(valuesOf(rows, QStringLiteral("Cheapest / year")), QStringList{cheapest});
    }

    void pdfFileNames_data()
    {
        QTest::addColumn<std::vector<CompareEntry>>("entries");
        QTest::addColumn<QString>("name");
        QTest::newRow("two apps") << std::vector{entry(1, "Alpha", "us"), entry(2, "Beta", "us")}
                                  << "Alpha vs Beta — Korvane Comparison.pdf";
        QTest::newRow("slash") << std::vector{entry(1, "A/B", "us"), entry(2, "C", "us")}
                               << "A-B vs C — Korvane Comparison.pdf";
        // Equal names are told apart by their storefronts.
        QTest::newRow("same names") << std::vector{entry(1, "Notes", "us"), entry(2, "Notes", "gb")}
                                    << "Notes (US) vs Notes (GB) — Korvane Comparison.pdf";
        // The length of 6 is needed: read as a plain C string, the name would end at the zero
        // byte. Both control characters are dropped, which leaves "Null".
        QTest::newRow("control characters")
            << std::vector{entry(1, std::string("Nul\0l\x01", 6), "us")} << "Null — Korvane Comparison.pdf";
        // "a…a vs b…b" of 60 characters stays; one more makes the count.
        QTest::newRow("sixty") << std::vector{entry(1, std::string(28, 'a'), "us"),
                                              entry(2, std::string(28, 'b'), "us")}
                               << QString(QString(28, QLatin1Char('a')) + QStringLiteral(" vs ") +
                                          QString(28, QLatin1Char('b')) + QStringLiteral(" — Korvane Comparison.pdf"));
        // 29 + 4 for " vs " + 28 makes 61.
        QTest::newRow("sixty-one") << std::vector{entry(1, std::string(29, 'a'), "us"),
                                                  entry(2, std::string(28, 'b'), "us")}
                                   << "2 Apps — Korvane Comparison.pdf";
        QTest::newRow("none") << std::vector<CompareEntry>{} << " — Korvane Comparison.pdf";
    }

    void pdfFileNames()
    {
        QFETCH(std::vector<CompareEntry>, entries);
        QFETCH(QString, name);
        QCOMPARE(CompareExporter::pdfFileName(entries), name);
    }
};

// The class with Q_OBJECT stands in a .cpp file, so its generated meta-object code has to be
// included below it.
KORVANE_QTEST_MAIN(CompareExporterTest)
#include "CompareExporterTest.moc"
