/*
 * Checks how typed text becomes a filter value and how the filter form moves values between its
 * controls and the caller's AppFilters. The data-driven tests feed text to FilterFormState alone,
 * without a widget, and start from a filter already set so that rejected text must visibly clear
 * it. The other tests build a FilterForm on a binding to a local AppFilters, act on its named
 * controls and read the filters back. Control changes reach the filters at once, while changes
 * made directly to the filters show in the form after refresh().
 */
#include "components/FilterForm.h"

#include "models/LocalTime.h"
#include "support/LocaleGuard.h"
#include "support/QtTestMain.h"
#include "support/Screenshots.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace korvane;
using namespace Qt::StringLiterals;

// QTest::addColumn stores its values as QVariant, which needs these types declared. The
// std::optional types are spelled out because each instantiation is a type of its own.
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<std::int64_t>)
Q_DECLARE_METATYPE(korvane::OSRequirement)
Q_DECLARE_METATYPE(korvane::ReleasedFilter)

namespace {

// Finds a control by object name and type, and never returns null: qFatal ends the run with the
// missing name, where a null pointer would crash later without a hint. Renaming a control in the
// form therefore breaks the tests that look it up.
template <class T>
T* child(QWidget& form, const char* name)
{
    T* found = form.findChild<T*>(QString::fromLatin1(name));
    if (!found) {
        qFatal("no control named %s", name);
    }
    return found;
}

/// Chooses the entry with the given text, as a click in the pop-up would.
void choose(QComboBox* box, const QString& text)
{
    const int index = box->findText(text);
    // A failed check here leaves this helper but not the calling test, which runs on with the box
    // unchanged. The first failure in the log is then the one to read.
    QVERIFY2(index >= 0, qPrintable(u"no entry "_s + text));
    box->setCurrentIndex(index);
    // setCurrentIndex() doesn't emit activated, which Qt keeps for choices made by the user, so
    // the helper sends it by hand. It is sent even when the index was already current, as when a
    // user picks the selected entry again.
    emit box->activated(index);
}

// Sends real key presses because setText() doesn't emit textEdited, which is kept for edits by the
// user. The old text is removed first, and then each character is an edit of its own, so the form
// also sees unfinished texts such as "14," on the way to "14,99".
void type(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

bool rowShown(QWidget& form, QWidget* control)
{
    // Asks whether the control would be visible if the form were, so it also works on a form that
    // was never shown, where isVisible() would always be false.
    return control->isVisibleTo(&form);
}

} // namespace

class FilterFormTest : public QObject
{
    Q_OBJECT

private slots:
    void typedPrice_data();
    void typedPrice();
    void typedCount_data();
    void typedCount();
    void typedVersion_data();
    void typedVersion();
    void typedYear_data();
    void typedYear();
    void customPriceTextFollowsTheLocale();
    void pickersShowTheStoredValue();
    void choicesWriteThroughTheBinding();
    void typedRowsOpenOnCustomAndApplyEveryEdit();
    void releasedCustomStartsWithThisYear();
    void clearAllRestoresNeutralFiltersAndKeepsTypedRows();
    void rowsFollowPlatformGenresAndCriteria();
};

// All rows are read under the American locale. A comma before two digits is a decimal mark, so
// "14,99" is 14.99, but before three digits it groups, so "1,299" is 1299. Currency signs, codes
// and spaces are dropped. A leading sign, zero, hexadecimal and the words for infinity or
// not-a-number give no limit.
void FilterFormTest::typedPrice_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<double>>("expected");
    const std::optional<double> none;
    QTest::newRow("comma") << u"14,99"_s << std::optional(14.99);
    QTest::newRow("spaces around") << u" 7 "_s << std::optional(7.0);
    QTest::newRow("tab around") << u"\t7\t"_s << std::optional(7.0);
    QTest::newRow("exponent") << u"1e2"_s << std::optional(100.0);
    QTest::newRow("hexadecimal") << u"0x10"_s << none;
    QTest::newRow("plus sign") << u"+5"_s << none;
    QTest::newRow("zero") << u"0"_s << none;
    QTest::newRow("negative") << u"-3"_s << none;
    QTest::newRow("empty") << QString() << none;
    QTest::newRow("group space") << u"1 000"_s << std::optional(1000.0);
    QTest::newRow("currency sign") << u"$5"_s << std::optional(5.0);
    QTest::newRow("currency code") << u"5 USD"_s << std::optional(5.0);
    QTest::newRow("grouped thousands") << u"1,299"_s << std::optional(1299.0);
    QTest::newRow("dollars of another region") << u"US$14.99"_s << std::optional(14.99);
    QTest::newRow("yen, which has no cents") << u"JP¥1,200"_s << std::optional(1200.0);
    QTest::newRow("francs with a decimal comma") << u"12,00 CHF"_s << std::optional(12.0);
    // Groups of two digits are accepted, so 1,49,999.00 reads as 149999.
    QTest::newRow("rupees grouped as India groups") << u"₹1,49,999.00"_s << std::optional(149999.0);
    // The point is the decimal mark in this locale, so three digits after it don't make it a
    // grouping mark.
    QTest::newRow("a point before three digits") << u"4.990"_s << std::optional(4.99);
    QTest::newRow("two signs") << u"+-5"_s << none;
    QTest::newRow("infinity") << u"inf"_s << none;
    QTest::newRow("infinity word") << u"Infinity"_s << none;
    QTest::newRow("not a number") << u"nan"_s << none;
    // A double ends near 1.8e308, so this overflows and must count as no price and not as an
    // infinite limit.
    QTest::newRow("too large") << u"1e400"_s << none;
    QTest::newRow("two points") << u"1,5,0"_s << none;
}

void FilterFormTest::typedPrice()
{
    const test::LocaleGuard american("en_US.UTF-8");
    QFETCH(QString, text);
    QFETCH(std::optional<double>, expected);
    FilterFormState state;
    state.customText = text;
    AppFilters filters;
    // Starts with a limit of 42, so text that can't be read has to clear the limit. Keeping the
    // old value would fail the rows that expect none.
    filters.maxPrice = 42;
    state.applyCustomPrice(filters);
    QCOMPARE(filters.maxPrice, expected);
}

// The suffix decides what a point means. With k or M it is a decimal mark, so "2.5k" is 2500, and
// without one it is dropped as grouping, so "1.5" is 15. A comma is dropped in both cases, so
// "1,5k" is 15k, or 15000. Text that can't be read gives 0, which means no minimum.
void FilterFormTest::typedCount_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::int64_t>("expected");
    QTest::newRow("2.5k") << u"2.5k"_s << std::int64_t(2500);
    QTest::newRow("1.5M") << u"1.5M"_s << std::int64_t(1500000);
    QTest::newRow("10K") << u"10K"_s << std::int64_t(10000);
    QTest::newRow("10 k") << u"10 k"_s << std::int64_t(10000);
    QTest::newRow("1,5k") << u"1,5k"_s << std::int64_t(15000);
    QTest::newRow("1.000") << u"1.000"_s << std::int64_t(1000);
    QTest::newRow("1.5") << u"1.5"_s << std::int64_t(15);
    QTest::newRow("12.2.1") << u"12.2.1"_s << std::int64_t(1221);
    QTest::newRow("1 000") << u"1 000"_s << std::int64_t(1000);
    QTest::newRow("1'000") << u"1'000"_s << std::int64_t(1000);
    QTest::newRow("no-break space") << u"1\u00a0000"_s << std::int64_t(1000);
    // The typed 0.0005k is 0.5 and rounds up to 1, while 0.0000004m further down is 0.4 and rounds
    // to 0.
    QTest::newRow("0.4k rounds up") << u"0.0005k"_s << std::int64_t(1);
    QTest::newRow("0.4") << u"0.4"_s << std::int64_t(4);
    QTest::newRow("0.4m") << u"0.0000004m"_s << std::int64_t(0);
    QTest::newRow("k alone") << u"k"_s << std::int64_t(0);
    QTest::newRow("-5") << u"-5"_s << std::int64_t(0);
    QTest::newRow("+5") << u"+5"_s << std::int64_t(0);
    QTest::newRow("1e3") << u"1e3"_s << std::int64_t(0);
    QTest::newRow("abc") << u"abc"_s << std::int64_t(0);
    QTest::newRow("2.5.1k") << u"2.5.1k"_s << std::int64_t(0);
    // These are digits to Unicode and to QChar::isDigit(), but only 0 to 9 count here.
    QTest::newRow("arabic-indic digits") << u"\u0661\u0662"_s << std::int64_t(0);
    // A signed 64-bit integer ends at 9223372036854775807, which has 19 digits. Longer numbers
    // give 0 and aren't cut down to the largest value, while 9 followed by 18 zeros still fits and
    // must come through exactly.
    QTest::newRow("twenty digits") << u"99999999999999999999"_s << std::int64_t(0);
    QTest::newRow("far too long") << QString(400, u'9') << std::int64_t(0);
    QTest::newRow("largest that fits") << u"9000000000000000000"_s << std::int64_t(9000000000000000000);
}

void FilterFormTest::typedCount()
{
    QFETCH(QString, text);
    QFETCH(std::int64_t, expected);
    FilterFormState state;
    state.customRatingsText = text;
    AppFilters filters;
    // Any value other than 0 serves here: it shows that unreadable text resets the minimum to 0
    // and doesn't leave it alone.
    filters.minRatingCount = 77;
    state.applyCustomRatings(filters);
    QCOMPARE(filters.minRatingCount, expected);
}

// A comma counts as a point and outer spaces are dropped, so "14,2" becomes 14.2. Text with
// letters, a lone point or nothing at all gives the neutral requirement. A system name in front
// isn't stripped, so "macOS 14" is refused as a whole.
void FilterFormTest::typedVersion_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<OSRequirement>("expected");
    QTest::newRow("whole") << u"14"_s << OSRequirement::atMost("14");
    QTest::newRow("comma") << u"14,2"_s << OSRequirement::atMost("14.2");
    QTest::newRow("spaces") << u"  13.5 "_s << OSRequirement::atMost("13.5");
    QTest::newRow("three parts") << u"12.2.1"_s << OSRequirement::atMost("12.2.1");
    QTest::newRow("point") << u"."_s << OSRequirement();
    QTest::newRow("name") << u"macOS 14"_s << OSRequirement();
    QTest::newRow("empty") << QString() << OSRequirement();
}

void FilterFormTest::typedVersion()
{
    QFETCH(QString, text);
    QFETCH(OSRequirement, expected);
    FilterFormState state;
    state.customOSText = text;
    AppFilters filters;
    filters.runsOn = OSRequirement::atMost("99");
    state.applyCustomOS(filters);
    QCOMPARE(filters.runsOn, expected);
}

// Other characters are dropped and exactly four digits from 0 to 9 must remain. "FY2024" leaves
// 2024, but "'24" leaves two digits and "20201" has five, so both give no criterion. The range
// isn't checked: "0000" is accepted as the year 0.
void FilterFormTest::typedYear_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("before");
    QTest::addColumn<ReleasedFilter>("expected");
    QTest::newRow("before") << u"2020"_s << true << ReleasedFilter::before(2020);
    QTest::newRow("from") << u"2020"_s << false << ReleasedFilter::from(2020);
    QTest::newRow("letters dropped") << u"FY2024"_s << true << ReleasedFilter::before(2024);
    QTest::newRow("five digits") << u"20201"_s << true << ReleasedFilter();
    QTest::newRow("short year") << u"'24"_s << true << ReleasedFilter();
    QTest::newRow("zeros") << u"0000"_s << true << ReleasedFilter::before(0);
    QTest::newRow("partial") << u"201"_s << true << ReleasedFilter();
    QTest::newRow("other digits") << u"\u0662\u0660\u0662\u0660"_s << true << ReleasedFilter();
}

void FilterFormTest::typedYear()
{
    QFETCH(QString, text);
    QFETCH(bool, before);
    QFETCH(ReleasedFilter, expected);
    FilterFormState state;
    state.releasedYearText = text;
    state.releasedIsBefore = before;
    AppFilters filters;
    // Starts from a kind of release filter that a typed year can't produce, so a refused year must
    // replace it with the neutral one.
    filters.released = ReleasedFilter::within(6);
    state.applyCustomReleased(filters);
    QCOMPARE(filters.released, expected);
}

// Writing and reading a price must use the same decimal mark, or a value shown in the field would
// change when it is read back. The German guard is confined to the inner block, so the locale
// before it applies again to the last two checks, which expect a point.
void FilterFormTest::customPriceTextFollowsTheLocale()
{
    {
        test::LocaleGuard german("de_DE.UTF-8");
        QCOMPARE(FilterFormState::priceFieldText(14.99), u"14,99"_s);
        // The field text has no grouping mark and no empty decimals, so it is easy to edit and to
        // parse again.
        QCOMPARE(FilterFormState::priceFieldText(1500), u"1500"_s);
        QCOMPARE(FilterFormState::parsePrice(FilterFormState::priceFieldText(1234.5)), std::optional(1234.5));
        // The same texts mean other amounts than under the American locale: here "1,299" is 1.299
        // and "4.990" is 4990, since the comma is the decimal mark and the point groups.
        QCOMPARE(FilterFormState::parsePrice(u"1,299"_s), std::optional(1.299));
        QCOMPARE(FilterFormState::parsePrice(u"4.990"_s), std::optional(4990.0));
    }
    QCOMPARE(FilterFormState::priceFieldText(14.99), u"14.99"_s);
    QCOMPARE(FilterFormState::priceFieldText(5), u"5"_s);
}

void FilterFormTest::pickersShowTheStoredValue()
{
    AppFilters filters;
    filters.maxPrice = 7;
    filters.minRatingCount = 2500;
    filters.minRating = 2;
    filters.released = ReleasedFilter::within(3);
    filters.runsOn = OSRequirement::atMost("11.0");
    // The binding reads and writes this local, so filters must outlive the form. Declaring it
    // first ensures that, as locals are destroyed in reverse order.
    FilterForm form(ValueBinding<AppFilters>::to(filters), {}, Platform::iphone);
    QCOMPARE(child<QComboBox>(form, "maxPrice")->currentText(), u"Custom…"_s);
    // A stored value that isn't a preset selects "Custom…" but leaves the typing row closed. The
    // row opens when the user picks the entry, not because of the value.
    QVERIFY(!rowShown(form, child<QLineEdit>(form, "customPrice")));
    QCOMPARE(child<QComboBox>(form, "minRatingCount")->currentText(), u"Custom…"_s);
    QVERIFY(!rowShown(form, child<QLineEdit>(form, "customRatings")));
    // Ratings and release ranges that match no entry leave the box without a selection. "Custom…"
    // would be wrong for within(3), since the typed release row holds a year and can't express a
    // number of months.
    QCOMPARE(child<QComboBox>(form, "minRating")->currentIndex(), -1);
    QCOMPARE(child<QComboBox>(form, "released")->currentIndex(), -1);
    QCOMPARE(child<QComboBox>(form, "runsOn")->currentText(), u"Custom…"_s);

    filters.released = ReleasedFilter::before(2020);
    filters.runsOn = OSRequirement::atMost("15.0");
    filters.maxPrice = 25;
    filters.minRatingCount = 1000;
    // Assigning to filters directly tells the form nothing, so it must be asked to read the
    // binding again. The release filter now holds a year, which the custom row can express, and
    // 15.0 is in the iPhone list where 11.0 was not.
    form.refresh();
    QCOMPARE(child<QComboBox>(form, "released")->currentText(), u"Custom…"_s);
    QCOMPARE(child<QComboBox>(form, "runsOn")->currentText(), u"iOS 15.0"_s);
    QCOMPARE(child<QComboBox>(form, "maxPrice")->currentText(), u"Under 25"_s);
    QCOMPARE(child<QComboBox>(form, "minRatingCount")->currentText(), u"1K+"_s);
}

void FilterFormTest::choicesWriteThroughTheBinding()
{
    AppFilters filters;
    int writes = 0;
    // A hand-made binding that counts writes. The getter returns a copy and the setter takes a
    // whole AppFilters, so the form must change one field of the current value and hand back the
    // rest untouched.
    ValueBinding<AppFilters> binding{[&filters] { return filters; },
                                     [&](AppFilters next) {
                                         filters = std::move(next);
                                         ++writes;
                                     }};
    FilterForm form(binding, {u"Games"_s, u"Music"_s}, Platform::mac);
    auto* price = form.findChild<QWidget*>(u"price"_s);
    const auto segments = price->findChildren<QToolButton*>();
    QCOMPARE(segments.size(), 3);
    // Set past the binding, so it isn't counted as a write. It gives the price click something it
    // could wrongly erase.
    filters.maxPrice = 10;
    form.refresh();
    segments.at(2)->click();
    QCOMPARE(filters.price, PriceFilter::paid);
    QCOMPARE(filters.maxPrice, std::optional(10.0)); // price leaves max price alone

    choose(child<QComboBox>(form, "maxPrice"), u"Under 50"_s);
    choose(child<QComboBox>(form, "minRating"), u"★ 4.5+"_s);
    choose(child<QComboBox>(form, "minRatingCount"), u"10K+"_s);
    choose(child<QComboBox>(form, "updated"), u"Last 6 Months"_s);
    choose(child<QComboBox>(form, "size"), u"Under 2 GB"_s);
    choose(child<QComboBox>(form, "released"), u"Last 2 Years"_s);
    choose(child<QComboBox>(form, "runsOn"), u"macOS 14.0"_s);
    choose(child<QComboBox>(form, "purchases"), u"Can buy outright"_s);
    choose(child<QComboBox>(form, "architecture"), u"Needs Rosetta"_s);
    child<QCheckBox>(form, "hideOwned")->click();
    choose(child<QComboBox>(form, "category"), u"Music"_s);

    AppFilters expected;
    expected.price = PriceFilter::paid;
    expected.maxPrice = 50;
    expected.minRating = 4.5;
    expected.minRatingCount = 10000;
    expected.updatedWithin = UpdatedFilter::sixMonths;
    expected.maxSize = SizeFilter::under2GB;
    expected.released = ReleasedFilter::within(24);
    expected.runsOn = OSRequirement::atMost("14.0");
    expected.purchases = PurchaseFilter::buyOutright;
    expected.architecture = ArchitectureFilter::needsRosetta;
    expected.hideOwned = true;
    expected.genre = "Music";
    QCOMPARE(filters, expected);
    // One click on the price, ten combo boxes and one check box make 12, so each choice writes
    // exactly once. The refresh and the filling of the controls write nothing.
    QCOMPARE(writes, 12);

    // Both entries stand for no criterion but are stored differently: the genre becomes an empty
    // optional and the minimum rating becomes 0.
    choose(child<QComboBox>(form, "category"), u"All"_s);
    choose(child<QComboBox>(form, "minRating"), u"Any"_s);
    QCOMPARE(filters.genre, std::nullopt);
    QCOMPARE(filters.minRating, 0.0);
}

void FilterFormTest::typedRowsOpenOnCustomAndApplyEveryEdit()
{
    AppFilters filters;
    FilterForm form(ValueBinding<AppFilters>::to(filters), {}, Platform::mac);
    form.show();
    auto* maxPrice = child<QComboBox>(form, "maxPrice");
    auto* priceField = child<QLineEdit>(form, "customPrice");

    // With no limit stored, the row opens empty and the filter stays unset until something
    // readable is typed.
    choose(maxPrice, u"Custom…"_s);
    QVERIFY(rowShown(form, priceField));
    QCOMPARE(priceField->text(), QString());
    QCOMPARE(filters.maxPrice, std::nullopt);

    type(priceField, u"14,99"_s);
    QCOMPARE(filters.maxPrice, std::optional(14.99));
    type(priceField, u"$5"_s);
    QCOMPARE(filters.maxPrice, std::optional(5.0));
    type(priceField, u"1,299"_s);
    QCOMPARE(filters.maxPrice, std::optional(1299.0));
    type(priceField, u"5"_s);
    QCOMPARE(maxPrice->currentText(), u"Custom…"_s); // a preset typed keeps the row
    // Unreadable text clears the limit but leaves the row open, so the user can go on correcting
    // it.
    type(priceField, u"abc"_s);
    QCOMPARE(filters.maxPrice, std::nullopt);
    QVERIFY(rowShown(form, priceField));

    choose(maxPrice, u"Under 25"_s);
    QVERIFY(!rowShown(form, priceField));
    // Reopening the row fills it from the stored limit, here the preset's 25, and not from the
    // "abc" typed before. Opening it doesn't change the filter.
    choose(maxPrice, u"Custom…"_s);
    QCOMPARE(priceField->text(), u"25"_s);
    QCOMPARE(filters.maxPrice, std::optional(25.0));
    choose(maxPrice, u"Any"_s);
    QVERIFY(!rowShown(form, priceField));
    QCOMPARE(filters.maxPrice, std::nullopt);

    filters.minRatingCount = 2500;
    form.refresh();
    // 2500 isn't a preset, so the box already stands on "Custom…" and its index doesn't change
    // here. The row has to open on activated, since a handler for index changes would never run.
    choose(child<QComboBox>(form, "minRatingCount"), u"Custom…"_s);
    auto* ratingsField = child<QLineEdit>(form, "customRatings");
    QCOMPARE(ratingsField->text(), u"2500"_s);
    type(ratingsField, u"1.5M"_s);
    QCOMPARE(filters.minRatingCount, std::int64_t(1500000));

    choose(child<QComboBox>(form, "runsOn"), u"Custom…"_s);
    auto* osField = child<QLineEdit>(form, "customOS");
    QVERIFY(rowShown(form, osField));
    type(osField, u"12,2"_s);
    QCOMPARE(filters.runsOn, OSRequirement::atMost("12.2"));
    // The version was applied with the last key press, so Return must leave it as it is.
    QTest::keyClick(osField, Qt::Key_Return);
    QCOMPARE(filters.runsOn, OSRequirement::atMost("12.2"));
}

void FilterFormTest::releasedCustomStartsWithThisYear()
{
    AppFilters filters;
    FilterForm form(ValueBinding<AppFilters>::to(filters), {}, Platform::mac);
    form.show();
    // The year of the user's time zone, which the form reads.
    const auto year = static_cast<int>(LocalTime::of(Date::now()).year);
    // Unlike the price row, this one starts with a value: it fills in the current year and applies
    // it at once, in the "before" mode.
    choose(child<QComboBox>(form, "released"), u"Custom…"_s);
    QCOMPARE(filters.released, ReleasedFilter::before(year));
    QCOMPARE(child<QLineEdit>(form, "releasedYear")->text(), QString::number(year));
    auto* onwards = child<QLabel>(form, "onwards");
    QVERIFY(!onwards->isVisibleTo(&form));

    const auto modes = form.findChild<QWidget*>(u"releasedMode"_s)->findChildren<QToolButton*>();
    // Index 0 is "before" and index 1 is "from". Switching keeps the typed year, and the "onwards"
    // label belongs to the second mode alone.
    modes.at(1)->click();
    QCOMPARE(filters.released, ReleasedFilter::from(year));
    QVERIFY(onwards->isVisibleTo(&form));

    type(child<QLineEdit>(form, "releasedYear"), u"201"_s);
    QCOMPARE(filters.released, ReleasedFilter());
    // Types on without clearing the field, so "201" becomes "2019". Three digits had removed the
    // filter, and the fourth brings it back in the "from" mode, which shows that the mode is kept
    // apart from the filter value.
    QTest::keyClicks(child<QLineEdit>(form, "releasedYear"), u"9"_s);
    QCOMPARE(filters.released, ReleasedFilter::from(2019));
    choose(child<QComboBox>(form, "purchases"), u"Has subscription"_s);
    test::keepScreenshot(form, u"filter-form"_s);
}

void FilterFormTest::clearAllRestoresNeutralFiltersAndKeepsTypedRows()
{
    AppFilters filters;
    FilterForm form(ValueBinding<AppFilters>::to(filters), {u"Games"_s}, Platform::mac);
    form.show();
    auto* clearAll = child<QPushButton>(form, "clearAll");
    QVERIFY(!clearAll->isVisibleTo(&form));
    child<QCheckBox>(form, "hideOwned")->click();
    QVERIFY(clearAll->isVisibleTo(&form));

    choose(child<QComboBox>(form, "maxPrice"), u"Custom…"_s);
    type(child<QLineEdit>(form, "customPrice"), u"9.5"_s);
    choose(child<QComboBox>(form, "purchases"), u"Has subscription"_s);
    choose(child<QComboBox>(form, "category"), u"Games"_s);
    // The four are not owned, highest price, purchases and genre.
    QCOMPARE(filters.activeCount(), 4);

    clearAll->click();
    QCOMPARE(filters, AppFilters());
    QVERIFY(!clearAll->isVisibleTo(&form));
    // The filters are neutral again, yet the typing row stays open with "9.5" in it. From here the
    // text and the limit differ, with no limit in force until the field is edited again, so the
    // field can't be taken as the current filter value.
    QCOMPARE(child<QComboBox>(form, "maxPrice")->currentText(), u"Custom…"_s);
    QVERIFY(rowShown(form, child<QLineEdit>(form, "customPrice")));
    QCOMPARE(child<QLineEdit>(form, "customPrice")->text(), u"9.5"_s);
    QVERIFY(!child<QCheckBox>(form, "hideOwned")->isChecked());
    QCOMPARE(child<QComboBox>(form, "category")->currentText(), u"All"_s);
}

void FilterFormTest::rowsFollowPlatformGenresAndCriteria()
{
    AppFilters filters;
    FilterForm phone(ValueBinding<AppFilters>::to(filters), {}, Platform::iphone);
    phone.show();
    // Architecture is a question for the Mac alone, and the category row needs genres, of which
    // this form has none.
    QVERIFY(!child<QComboBox>(phone, "architecture")->isVisibleTo(&phone));
    QVERIFY(!child<QComboBox>(phone, "category")->isVisibleTo(&phone));
    auto* runsOn = child<QComboBox>(phone, "runsOn");
    QStringList entries;
    for (int i = 0; i < runsOn->count(); ++i) {
        entries << runsOn->itemText(i);
    }
    // The list belongs to the platform, and it is framed by "Any version" first and "Custom…"
    // last. Comparing all entries also catches an extra or misplaced version.
    QCOMPARE(entries, (QStringList{u"Any version"_s, u"iOS 15.0"_s, u"iOS 16.0"_s, u"iOS 17.0"_s, u"iOS 18.0"_s,
                                   u"iOS 26.0"_s, u"Custom…"_s}));
    auto* note = child<QLabel>(phone, "purchasesNote");
    QVERIFY(!note->isVisibleTo(&phone));
    // The note follows the choice: it appears with a purchase criterion and goes again with "Any".
    choose(child<QComboBox>(phone, "purchases"), u"No subscription"_s);
    QVERIFY(note->isVisibleTo(&phone));
    choose(child<QComboBox>(phone, "purchases"), u"Any"_s);
    QVERIFY(!note->isVisibleTo(&phone));

    // Both forms are bound to the same filters. The phone form isn't refreshed after this point,
    // so its controls aren't checked again.
    FilterForm mac(ValueBinding<AppFilters>::to(filters), {u"Games"_s, u"Music"_s}, Platform::mac);
    mac.show();
    auto* category = child<QComboBox>(mac, "category");
    QVERIFY(category->isVisibleTo(&mac));
    QCOMPARE(category->itemText(0), u"All"_s);
    QCOMPARE(category->itemText(2), u"Music"_s);
    auto* architectureNote = child<QLabel>(mac, "architectureNote");
    QVERIFY(!architectureNote->isVisibleTo(&mac));
    filters.architecture = ArchitectureFilter::appleSilicon; // changed outside the form
    // The note and the box are brought up to date together by the refresh, since the binding
    // doesn't announce outside changes.
    mac.refresh();
    QVERIFY(architectureNote->isVisibleTo(&mac));
    QCOMPARE(child<QComboBox>(mac, "architecture")->currentText(), u"Apple silicon native"_s);
}

KORVANE_QTEST_MAIN(FilterFormTest)
#include "FilterFormTest.moc"
