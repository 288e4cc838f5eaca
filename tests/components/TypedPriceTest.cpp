// The reader behind both typed-price fields (Configure Alerts' target and the filters' maximum), over
// regions, currencies with and without minor units, and the places a sign stands.
#include "components/TypedPrice.h"

#include "components/FilterFormState.h"
#include "models/UserLocale.h"
#include "support/LocaleGuard.h"
#include "support/QtTestMain.h"
#include "support/TempXdg.h"

#include <QStringList>
#include <vector>

using namespace korvane;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(std::optional<double>)

namespace {

/// A region as the desktops' region settings write it: its language, prices and numbers.
struct Region
{
    const char* name;
    const char* lang;
    const char* monetary;
    const char* numeric;
};

constexpr Region kRegions[] = {
    {"de_DE", "de_DE.UTF-8", "de_DE.UTF-8", "de_DE.UTF-8"},
    {"en_US", "en_US.UTF-8", "en_US.UTF-8", "en_US.UTF-8"},
    {"fr_FR", "fr_FR.UTF-8", "fr_FR.UTF-8", "fr_FR.UTF-8"},
    {"en_ZA", "en_ZA.UTF-8", "en_ZA.UTF-8", "en_ZA.UTF-8"},
    {"en_IN", "en_IN.UTF-8", "en_IN.UTF-8", "en_IN.UTF-8"},
    {"fr_CA", "fr_CA.UTF-8", "fr_CA.UTF-8", "fr_CA.UTF-8"},
    {"es_CL", "es_CL.UTF-8", "es_CL.UTF-8", "es_CL.UTF-8"},
    {"de_CH", "de_CH.UTF-8", "de_CH.UTF-8", "de_CH.UTF-8"},
    {"en_GB", "en_GB.UTF-8", "en_GB.UTF-8", "en_GB.UTF-8"},
    {"ja_JP", "ja_JP.UTF-8", "ja_JP.UTF-8", "ja_JP.UTF-8"},
    {"en_US, prices of de_DE, numbers of fr_FR", "en_US.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8"},
};

/// A currency of a storefront and the signs people type for it.
struct Currency
{
    const char* code;
    const char* country;
    QStringList signs;
};

const std::vector<Currency>& currencies()
{
    static const std::vector<Currency> list = {
        {"USD", "us", {u"$"_s, u"US$"_s, u"USD"_s}}, {"EUR", "de", {u"€"_s, u"EUR"_s}},
        {"ZAR", "za", {u"R"_s, u"ZAR"_s}},           {"INR", "in", {u"₹"_s, u"INR"_s}},
        {"JPY", "jp", {u"¥"_s, u"JPY"_s}},           {"CLP", "cl", {u"$"_s, u"CLP"_s}},
    };
    return list;
}

/// Where a sign stands: before the amount, before it with a space, after it with a space, after it.
const QStringList kSignPlaces = {u"%1%2"_s, u"%1 %2"_s, u"%2 %1"_s, u"%2%1"_s};

QString withSign(const QString& place, const QString& sign, const QString& amount)
{
    return place.arg(sign, amount);
}

bool hasMinorUnits(const char* code)
{
    return QByteArray(code) != "JPY" && QByteArray(code) != "CLP";
}

} // namespace

class TypedPriceTest : public QObject
{
    Q_OBJECT

    static void addRegionColumns()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("monetary");
        QTest::addColumn<QString>("numeric");
    }

    static void addRegionRows()
    {
        addRegionColumns();
        for (const Region& region : kRegions) {
            QTest::newRow(region.name) << QString::fromLatin1(region.lang) << QString::fromLatin1(region.monetary)
                                       << QString::fromLatin1(region.numeric);
        }
    }

private slots:

    void threeDigitsAfterTheDecimalMarkNeverReadAsThousands_data() { addRegionRows(); }

    // Each currency's signs before and after "4,999" and "4.999" in each region, in the target and in
    // the filters' maximum. Where the region groups digits with the character, or the currency has no
    // minor units, the digits are grouped: 4999. Anywhere else the three digits are more than the
    // currency's fraction: the text is refused, naming 4.999 and 4999, and never read as 4999.
    void threeDigitsAfterTheDecimalMarkNeverReadAsThousands()
    {
        QFETCH(QString, lang);
        QFETCH(QString, monetary);
        QFETCH(QString, numeric);
        const test::LocaleGuard region(test::RegionSettings{lang.toStdString(), lang.toStdString()});
        const test::ScopedEnv prices("LC_MONETARY", monetary.toStdString());
        const test::ScopedEnv numbers("LC_NUMERIC", numeric.toStdString());
        const QString grouping =
            QString::fromStdString(UserLocale::separators(UserLocale::Category::monetary).grouping);

        for (const Currency& currency : currencies()) {
            for (const QString& separator : {u"."_s, u","_s}) {
                const bool grouped = separator == grouping || !hasMinorUnits(currency.code);
                for (const QString& sign : currency.signs) {
                    for (const QString& place : kSignPlaces) {
                        const QString text = withSign(place, sign, u"4"_s + separator + u"999"_s);
                        const QString named = text + u" for "_s + QLatin1String(currency.code);
                        const TypedPrice::Reading target = TypedPrice::reading(text, currency.code, currency.country);
                        if (grouped) {
                            QVERIFY2(target.amount == 4999.0, qPrintable(named));
                            continue;
                        }
                        QVERIFY2(!target.amount, qPrintable(named + u" read as "_s + QString::number(*target.amount)));
                        QVERIFY2(target.twoAmounts == (std::vector<double>{4.999, 4999}), qPrintable(named));
                        QVERIFY2(TypedPrice::refusal(text, target, currency.code, currency.country)
                                     .contains(u" could mean "_s),
                                 qPrintable(named));
                        // The filters take any currency's sign; a sign several currencies share counts
                        // the fraction of each.
                        QVERIFY2(!FilterFormState::parsePrice(text).has_value(), qPrintable(u"filter: "_s + named));
                        QVERIFY2(FilterFormState::priceRefusal(text).value_or(QString()).contains(u" could mean "_s),
                                 qPrintable(u"filter: "_s + named));
                    }
                }
            }
        }
    }

    void eachTextReadsAsItsRegionWritesIt_data()
    {
        addRegionColumns();
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<double>>("amount");
        const auto row = [](const char* region, const char* currency, const QString& text,
                            std::optional<double> amount) {
            const std::string locale = std::string(region) + ".UTF-8";
            const QString name = QLatin1String(region) + u": "_s + text;
            QTest::newRow(name.toUtf8().constData())
                << QString::fromStdString(locale) << QString::fromStdString(locale) << QString::fromStdString(locale)
                << QString::fromLatin1(currency) << text << amount;
        };
        const std::optional<double> refused;
        // As the users typed them: each was read as a thousand times the amount.
        row("de_DE", "USD", u"4,999 US$"_s, refused);
        row("de_DE", "EUR", u"1,299 €"_s, refused);
        row("en_US", "USD", u"$4.999"_s, refused);
        row("en_US", "USD", u"$1.299"_s, refused);
        row("fr_FR", "EUR", u"4,999 €"_s, refused);
        row("en_ZA", "ZAR", u"R4,999"_s, refused);
        row("en_IN", "INR", u"₹4.999"_s, refused);
        row("fr_CA", "USD", u"4,999 US$"_s, refused);
        // Without a sign the region decides; what the region groups reads as grouped.
        row("de_DE", "USD", u"4,999"_s, 4.999);
        row("de_DE", "USD", u"4.999 US$"_s, 4999);
        row("en_US", "USD", u"$4,999"_s, 4999);
        row("en_IN", "INR", u"₹1,49,999"_s, 149999);
        row("es_CL", "CLP", u"$1.299"_s, 1299);
        row("es_CL", "USD", u"US$1.299"_s, 1299);
        // The currency's own fraction reads with the region's decimal mark.
        row("de_DE", "USD", u"4,99 US$"_s, 4.99);
        row("en_US", "USD", u"$4.99"_s, 4.99);
        row("de_DE", "KWD", u"4,999 KWD"_s, 4.999);
        // Typed with plain spaces where the region writes no-break ones.
        row("fr_CA", "USD", u"1 299,00 $ US"_s, 1299);
        row("fr_FR", "EUR", u"1 299,00 €"_s, 1299);
    }

    // The rows people typed into both fields, and their neighbours: refused ones name the two amounts.
    void eachTextReadsAsItsRegionWritesIt()
    {
        QFETCH(QString, lang);
        QFETCH(QString, monetary);
        QFETCH(QString, numeric);
        QFETCH(QString, currency);
        QFETCH(QString, text);
        QFETCH(std::optional<double>, amount);
        const test::LocaleGuard region(test::RegionSettings{lang.toStdString(), lang.toStdString()});
        const test::ScopedEnv prices("LC_MONETARY", monetary.toStdString());
        const test::ScopedEnv numbers("LC_NUMERIC", numeric.toStdString());
        const TypedPrice::Reading target = TypedPrice::reading(text, currency.toStdString(), std::string());
        QCOMPARE(target.amount, amount);
        QCOMPARE(FilterFormState::parsePrice(text), amount);
    }
};

KORVANE_QTEST_MAIN(TypedPriceTest)
#include "TypedPriceTest.moc"
