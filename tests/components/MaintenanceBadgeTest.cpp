/*
 * Checks the maintenance badge from its plain facts to its painted pixels. The first tests call
 * the static functions for facts and footnote with a fixed present; the later ones build a badge
 * over the test rig's settings, click it open and read the popover's labels, rows and colours by
 * object name. The settings are the state the tests share, so they are reset before a test runs
 * and filled before a badge is built. The drawing tests set a desktop palette first, then grab the
 * widget and measure contrast in the image.
 */
#include "components/MaintenanceBadge.h"

#include "components/Contrast.h"
#include "components/Popover.h"
#include "components/Theme.h"
#include "support/AppStateRig.h"
#include "support/DesktopPalettes.h"
#include "support/DrawnContrast.h"
#include "support/LocaleGuard.h"
#include "support/QtTestMain.h"
#include "support/SymbolMarks.h"
#include "views/detail/AppDetailState.h"

#include <QGraphicsEffect>
#include <QLabel>
#include <QStyle>
#include <QStyleFactory>
#include <memory>

using namespace korvane;

// Qt Test carries a column's values in QVariant, so these types have to be known to the meta-type
// system before a _data function adds a column of them.
Q_DECLARE_METATYPE(std::vector<double>)
Q_DECLARE_METATYPE(std::vector<long long>)
Q_DECLARE_METATYPE(MaintenanceThresholds)
using namespace Qt::StringLiterals;

namespace {

// A fixed present at noon UTC keeps the expected dates exact: whole days before it land on noon
// too, well away from a change of date.
const Date kNow = parseIso8601("2026-06-01T12:00:00Z").value();

Date daysAgo(double days)
{
    // A negative count gives a date in the future: -40 days lies 40 days after kNow.
    return kNow.addingSeconds(-days * kSecondsPerDay);
}

/// Releases on the given days before now, newest first.
std::vector<VersionEntry> releasedDaysAgo(std::vector<double> days)
{
    // Ascending days before now means newest first, so callers may give the days in whatever order
    // reads best. The vector is taken by value, and sorting it leaves the caller's alone.
    std::sort(days.begin(), days.end());
    std::vector<VersionEntry> versions;
    for (double ago : days) {
        // The size before the push numbers the entries, so the newest release is 1.0, the next
        // older one 1.1 and so on. The dates carry the order here, not the version strings.
        versions.push_back({"1." + std::to_string(versions.size()), daysAgo(ago), std::nullopt});
    }
    return versions;
}

// A label that isn't there gives a marker text instead of an empty string, so a failed comparison
// shows that the fact is missing rather than blank.
QString factValue(const std::vector<MaintenanceBadge::Fact>& facts, const QString& label)
{
    for (const auto& fact : facts) {
        if (fact.label == label) {
            return fact.value;
        }
    }
    return u"<none>"_s;
}

// A legend row steps back when its verdict is not the app's: its name neither bold nor in the text colour.
bool steppedBack(const QWidget* row)
{
    // The row must hold a label named legendLabel. Both signs have to be there for a row to count
    // as stepped back: a lighter weight alone, or another colour alone, is not enough.
    const auto* name = row->findChild<QLabel*>(u"legendLabel"_s);
    return name->font().weight() < QFont::Bold &&
           name->palette().color(QPalette::WindowText) != Theme::primary(row->palette());
}

// The colour a label is seen in: its text colour at the opacity of any fading on its way up to `top`.
QColor seenColour(const QLabel* label, const QWidget* top)
{
    QColor colour = label->palette().color(QPalette::WindowText);
    // The walk begins at the label itself and stops before `top`, so an effect on `top` is not
    // counted. It also ends at a widget without a parent, should the label not lie under `top`.
    for (const QWidget* widget = label; widget != nullptr && widget != top; widget = widget->parentWidget()) {
        if (const auto* fade = qobject_cast<const QGraphicsOpacityEffect*>(widget->graphicsEffect())) {
            colour = Theme::withOpacity(colour, fade->opacity());
        }
    }
    return colour;
}

// Keeps the facts' order, so comparing the result with a list checks which facts there are, how
// many and in what order.
QStringList factLabels(const std::vector<MaintenanceBadge::Fact>& facts)
{
    QStringList labels;
    for (const auto& fact : facts) {
        labels << fact.label;
    }
    return labels;
}

} // namespace

// The badge under test is built inside each test, after its settings and palette are in place; the
// class itself holds what outlives a single test, the locale and the rig.
class MaintenanceBadgeTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::LocaleGuard> m_locale;
    // Badges are given this rig's settings by reference, and the detail page its state, which is
    // how one stored threshold reaches both.
    test::AppStateRig m_app;

    // Stores the three numbers just as given, in months, without putting them in range or in
    // order. That is left to the badge, whose clamping is tested with such values.
    void storeThresholds(long long slowing, long long stale, long long abandoned)
    {
        m_app.defaults->set("maintenanceSlowingAfterMonths", slowing);
        m_app.defaults->set("maintenanceStaleAfterMonths", stale);
        m_app.defaults->set("maintenanceAbandonedAfterMonths", abandoned);
    }

    // The click toggles, so the popover has to be closed when this is called; a second call would
    // close it again. Callers check the pointer before they use it.
    Popover* open(MaintenanceBadge& badge)
    {
        badge.click();
        return badge.popover();
    }

private slots:

    // Expected texts such as "May 2, 2026" depend on the language and the time zone, so both are
    // fixed before the first test and held as long as the test object lives.
    void initTestCase() { m_locale = std::make_unique<test::LocaleGuard>("en_US.UTF-8", "UTC"); }

    // Qt Test calls this before each test function and again before each of its data rows, so
    // thresholds stored for one row can't reach the next.
    void init() { m_app.reset(); }

    // The rows close in on the length of a month: 30 days are still short of one, 31 make one and
    // 61 already make two. With whole months counted, a month is therefore longer than 30 days and
    // at most 30.5.
    void theTimeSinceTheLastRelease_data()
    {
        QTest::addColumn<double>("days");
        QTest::addColumn<QString>("value");
        QTest::newRow("30 days") << 30.0 << u"Less than a month"_s;
        QTest::newRow("31 days") << 31.0 << u"1 month"_s;
        QTest::newRow("61 days") << 61.0 << u"2 months"_s;
        // A release date ahead of the present, as a wrong clock can give, must not show a negative
        // number of months.
        QTest::newRow("in the future") << -40.0 << u"Less than a month"_s;
    }

    void theTimeSinceTheLastRelease()
    {
        QFETCH(double, days);
        QFETCH(QString, value);
        // Only the latest release is known: two facts.
        const auto facts = MaintenanceBadge::facts({}, daysAgo(days), kNow);
        QCOMPARE(factLabels(facts), (QStringList{u"Last updated"_s, u"Time since update"_s}));
        QCOMPARE(factValue(facts, u"Time since update"_s), value);
    }

    // The last two columns describe the fourth fact, which changes its label: up to two releases
    // it counts the releases, from three on it gives the typical gap between them.
    void factsFromTheVersionList_data()
    {
        QTest::addColumn<std::vector<double>>("days");
        QTest::addColumn<QString>("yearCount");
        QTest::addColumn<QString>("lastLabel");
        QTest::addColumn<QString>("lastValue");
        QTest::newRow("one release") << std::vector{100.0} << u"1"_s << u"Releases on record"_s << u"1"_s;
        // Two releases have a single gap of 10 days, too little to call typical, so the count is
        // shown instead.
        QTest::newRow("two releases") << std::vector{0.0, 10.0} << u"2"_s << u"Releases on record"_s << u"2"_s;
        // With an even number of gaps the median is the mean of the middle two: (10 + 30) / 2 =
        // 20.
        QTest::newRow("gaps 10 and 30") << std::vector{0.0, 10.0, 40.0} << u"3"_s << u"Typical gap, all 3 releases"_s
                                        << u"About 20 days"_s;
        // The middle one of the gaps 10, 30 and 60 is 30; their mean would be about 33, so this
        // row tells a median from a mean.
        QTest::newRow("gaps 10, 30, 60") << std::vector{0.0, 10.0, 40.0, 100.0} << u"4"_s
                                         << u"Typical gap, all 4 releases"_s << u"About 30 days"_s;
        // Both gaps are 60 days, and a gap that long is given in months instead of days.
        QTest::newRow("median of 60 days")
            << std::vector{0.0, 60.0, 120.0} << u"3"_s << u"Typical gap, all 3 releases"_s << u"About 2 months"_s;
        // The gaps are 0, 0 and 45 days. The median is 0, so one long pause doesn't hide a burst
        // of releases on one day.
        QTest::newRow("same day") << std::vector{5.0, 5.0, 5.0, 50.0} << u"4"_s << u"Typical gap, all 4 releases"_s
                                  << u"About 0 days"_s;
        // A list of 25 is as long as the store returns. When the whole of it falls within the year
        // there may be more, hence the plus sign.
        QTest::newRow("25 within the year")
            << std::vector<double>(25, 3.0) << u"25+"_s << u"Typical gap, all 25 releases"_s << u"About 0 days"_s;
        // The release 400 days ago is outside the year, so the list reaches back past the year's
        // start and 24 is the full count, without a plus. The gaps are 23 times 0 and once 397,
        // with a median of 0.
        std::vector<double> oneOlder(24, 3.0);
        oneOlder.push_back(400);
        QTest::newRow("25, one older") << oneOlder << u"24"_s << u"Typical gap, all 25 releases"_s << u"About 0 days"_s;
    }

    void factsFromTheVersionList()
    {
        QFETCH(std::vector<double>, days);
        QFETCH(QString, yearCount);
        QFETCH(QString, lastLabel);
        QFETCH(QString, lastValue);
        const auto versions = releasedDaysAgo(days);
        // The list's newest release wins over the record's date.
        const auto facts = MaintenanceBadge::facts(versions, daysAgo(1000), kNow);
        // The size is checked first because the checks below index the fourth fact directly.
        QCOMPARE(facts.size(), 4u);
        QCOMPARE(factValue(facts, u"Updates in the last year"_s), yearCount);
        QCOMPARE(facts[3].label, lastLabel);
        QCOMPARE(facts[3].value, lastValue);
    }

    void theLatestReleaseComesFromTheListFirst()
    {
        // With neither a list nor a date there is nothing to tell, so the facts are empty rather
        // than filled with placeholders.
        QVERIFY(MaintenanceBadge::facts({}, std::nullopt, kNow).empty());
        QCOMPARE(MaintenanceBadge::facts({}, daysAgo(30), kNow)[0].value, u"May 2, 2026"_s);
        // The list's release 10 days ago gives May 22; the record's date, 1000 days back, would
        // have given a date in 2023 and a long time since the update.
        const auto facts = MaintenanceBadge::facts(releasedDaysAgo({10}), daysAgo(1000), kNow);
        QCOMPARE(facts[0].value, u"May 22, 2026"_s);
        QCOMPARE(facts[1].value, u"Less than a month"_s);
    }

    // The two calls stand on either side of the limit: 24 releases are below the cap, while a list
    // of exactly 25 may have been cut off.
    void theFootnoteMentionsTheCapFrom25Releases()
    {
        const QString first = u"This rating is Korvane's own, worked out from the app's release dates — Apple doesn't "
                              u"publish one."_s;
        QCOMPARE(MaintenanceBadge::footnote(24), first);
        QCOMPARE(MaintenanceBadge::footnote(25),
                 first + u" Apple only returns the 25 most recent releases, so older history isn't shown."_s);
    }

    // The thresholds must stay at least 1, at most 120, and each above the one before it. The rows
    // break these rules one way at a time.
    void storedThresholdsAreClampedLikeTheVerdict_data()
    {
        QTest::addColumn<std::vector<long long>>("stored");
        QTest::addColumn<MaintenanceThresholds>("used");
        QTest::newRow("unset") << std::vector<long long>{} << MaintenanceThresholds{6, 12, 24};
        // The first is raised to 1, and the others follow one month apart, to 2 and 3.
        QTest::newRow("zeros") << std::vector<long long>{0, 0, 0} << MaintenanceThresholds{1, 2, 3};
        // The first stops at 118, not 120, to leave room for two higher thresholds under the upper
        // limit.
        QTest::newRow("too high") << std::vector<long long>{200, 200, 200} << MaintenanceThresholds{118, 119, 120};
        // The first is in range and stays at 10; the two that don't rise above it are pushed up to
        // 11 and 12.
        QTest::newRow("out of order") << std::vector<long long>{10, 5, 5} << MaintenanceThresholds{10, 11, 12};
    }

    void storedThresholdsAreClampedLikeTheVerdict()
    {
        QFETCH(std::vector<long long>, stored);
        QFETCH(MaintenanceThresholds, used);
        // An empty row stores nothing at all, so the badge has to fall back on its own 6, 12 and
        // 24 months.
        if (!stored.empty()) {
            storeThresholds(stored[0], stored[1], stored[2]);
        }
        MaintenanceBadge badge(MaintenanceHealth::unknown(), {}, std::nullopt, *m_app.defaults);
        QCOMPARE(badge.thresholds(), used);

        // The page judges a release just past the stale threshold as stale, and the popover explains
        // it with the same number of months.
        ITunesApp app;
        app.trackId = 1;
        // Half a month past the threshold stays below the next one, which is at least a month
        // higher: for 1, 2 and 3 the release is 2.5 months old. The real time is used because the
        // page is given no other clock.
        app.currentVersionReleaseDate = Date::now().addingSeconds(-(used.stale + 0.5) * kSecondsPerMonth);
        AppDetailState page(app, std::string("us"), Platform::mac, *m_app.state);
        const MaintenanceHealth health = page.maintenanceHealth();
        QCOMPARE(health.kind(), MaintenanceHealth::Kind::stale);
        MaintenanceBadge judged(health, {}, app.currentVersionReleaseDate, *m_app.defaults);
        Popover* popover = open(judged);
        QVERIFY(popover);
        const QString explanation = popover->findChild<QLabel*>(u"maintenanceExplanation"_s)->text();
        // The full stop belongs to the text searched for, so the number of months has to end its
        // sentence in the explanation.
        QVERIFY2(explanation.contains(QString::fromStdString(MaintenanceHealth::monthsText(used.stale)) + u'.'),
                 qPrintable(explanation));
        popover->close();
    }

    void anUnknownVerdictDimsTheWholeLegend()
    {
        MaintenanceBadge badge(MaintenanceHealth::unknown(), {}, std::nullopt, *m_app.defaults);
        QCOMPARE(badge.text(), u"Unknown"_s);
        QCOMPARE(badge.toolTip(), u"How actively is this app maintained? Click for details."_s);
        Popover* popover = open(badge);
        QVERIFY(popover && popover->isVisible());
        QCOMPARE(popover->findChild<QLabel*>(u"maintenanceTitle"_s)->text(), u"Unknown"_s);
        QVERIFY(popover->findChildren<QLabel*>(u"factLabel"_s).isEmpty());
        int dividers = 0;
        // QLabel is a QFrame as well, so the search returns the labels too; the frame's shape
        // singles out the dividing lines.
        for (auto* frame : popover->findChildren<QFrame*>()) {
            dividers += frame->frameShape() == QFrame::HLine ? 1 : 0;
        }
        QCOMPARE(dividers, 1);
        for (int i = 0; i < 4; ++i) {
            auto* row = popover->findChild<QWidget*>(u"legendRow%1"_s.arg(i));
            QVERIFY2(steppedBack(row), qPrintable(u"row %1 not dimmed"_s.arg(i)));
        }
        // The badge was given no releases, fewer than 25, so the sentence about the cap must be
        // absent.
        QVERIFY(!popover->findChild<QLabel*>(u"maintenanceFootnote"_s)->text().contains(u"25 most recent"_s));
        // The badge toggles its popover.
        badge.click();
        // The popover may go only once the event loop has run, so this waits for the badge to let
        // go of it. After that a click opens one again.
        QTRY_VERIFY(!badge.popover());
        QVERIFY(open(badge));
        badge.popover()->close();
    }

    void theCurrentVerdictStandsOutInTheLegend()
    {
        // These differ from the built-in 6, 12 and 24, so the legend's "3–9 months" can only come
        // from the stored settings.
        storeThresholds(3, 9, 36);
        const auto versions = releasedDaysAgo({10, 40});
        MaintenanceBadge badge(MaintenanceHealth::active(2, false), versions, std::nullopt, *m_app.defaults);
        QCOMPARE(badge.text(), u"Actively updated"_s);
        Popover* popover = open(badge);
        QCOMPARE(popover->findChildren<QLabel*>(u"factLabel"_s).size(), 4);
        auto* current = popover->findChild<QWidget*>(u"legendRow0"_s);
        QVERIFY(!steppedBack(current));
        QCOMPARE(current->findChild<QLabel*>(u"legendLabel"_s)->font().weight(), QFont::Bold);
        QVERIFY(steppedBack(popover->findChild<QWidget*>(u"legendRow1"_s)));
        // Looks the row and its labels up again at each call, so it stays right even if a change
        // in the settings replaces the widgets instead of their texts.
        const auto labelOf = [popover](int row) {
            QStringList texts;
            for (auto* label : popover->findChild<QWidget*>(u"legendRow%1"_s.arg(row))->findChildren<QLabel*>()) {
                texts << label->text();
            }
            return texts.join(u' ');
        };
        QCOMPARE(labelOf(1), u"Slowing down · 3–9 months since an update"_s);

        // A change in the settings redraws the texts at once.
        storeThresholds(6, 12, 24);
        // The popover stays open while the settings change. The comparison is repeated because the
        // new text may arrive with a later turn of the event loop.
        QTRY_COMPARE(labelOf(1), u"Slowing down · 6–12 months since an update"_s);
        popover->close();
    }

    // The verdict's seal keeps its tick or cross: the popover's ground shows through the mark inside
    // the tinted seal.
    void theVerdictsSealKeepsItsMark_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("abandoned");
        QTest::newRow("light, active") << false << false;
        QTest::newRow("light, abandoned") << false << true;
        QTest::newRow("dark, active") << true << false;
        QTest::newRow("dark, abandoned") << true << true;
    }

    void theVerdictsSealKeepsItsMark()
    {
        QFETCH(bool, dark);
        QFETCH(bool, abandoned);
        // The palette is set before the badge is built, and the scope object keeps it for the rest
        // of this row.
        const test::ApplicationPaletteScope desktop(test::desktopPalette(dark));
        const MaintenanceHealth health =
            abandoned ? MaintenanceHealth::abandoned(40) : MaintenanceHealth::active(2, false);
        MaintenanceBadge badge(health, releasedDaysAgo({10, 40}), std::nullopt, *m_app.defaults);
        Popover* popover = open(badge);
        QVERIFY(popover && popover->isVisible());
        auto* symbol = popover->findChild<QLabel*>(u"maintenanceSymbol"_s);
        QVERIFY(symbol);
        const QImage image = symbol->grab().toImage();
        const QColor tint = ViewTints::color(MaintenanceBadge::presentation(health.kind()).tint, symbol->palette());
        // The symbol is 16 logical pixels wide while the grabbed image counts device pixels: at a
        // ratio of 2 the side is 32.
        const int side = qRound(16 * symbol->devicePixelRatioF());
        // The label shows the symbol at its leading edge, centred in its height.
        const QRect square(0, (image.height() - side) / 2, side, side);
        QVERIFY2(test::markPixels(image, square, tint) >= 3, "the seal is filled over its mark");
        popover->close();
    }

    // On the badge the verdict's seal or triangle is drawn in the badge's ink; its cross, tick or "!"
    // stands 3:1 out of that ink in light and dark.
    void theBadgesSymbolMarkReadsOnItsFill_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QRectF>("mark");

        const struct
        {
            const char* name;
            MaintenanceHealth::Kind kind;
            QRectF mark;
        } verdicts[] = {
            {"abandoned", MaintenanceHealth::Kind::abandoned, QRectF(10, 10, 4, 4)},
            {"active", MaintenanceHealth::Kind::active, QRectF(9, 10, 6, 4)},
            {"stale", MaintenanceHealth::Kind::stale, QRectF(10.5, 8, 3, 6)},
        };

        for (const bool dark : {false, true}) {
            for (const auto& verdict : verdicts) {
                // The verdict travels as an int, since its enum isn't declared as a meta-type
                // here; the test casts it back.
                QTest::addRow("%s, %s", dark ? "dark" : "light", verdict.name)
                    << dark << static_cast<int>(verdict.kind) << verdict.mark;
            }
        }
    }

    void theBadgesSymbolMarkReadsOnItsFill()
    {
        QFETCH(bool, dark);
        QFETCH(int, kind);
        QFETCH(QRectF, mark);
        const test::ApplicationPaletteScope desktop(test::desktopPalette(dark));
        const auto verdict = static_cast<MaintenanceHealth::Kind>(kind);
        const MaintenanceHealth health =
            verdict == MaintenanceHealth::Kind::abandoned ? MaintenanceHealth::abandoned(40)
            : verdict == MaintenanceHealth::Kind::stale   ? MaintenanceHealth::stale(20)
                                                          : MaintenanceHealth::active(2, false);
        // Makes sure the factory chosen above matches the row: a kind added to the table without a
        // branch of its own would fall through to active and fail here.
        QCOMPARE(health.kind(), verdict);
        MaintenanceBadge badge(health, releasedDaysAgo({10, 40}), std::nullopt, *m_app.defaults);
        // The badge is not shown or laid out by a parent, so it has to be given its natural size
        // before it is grabbed.
        badge.resize(badge.sizeHint());
        const QImage image = badge.grab().toImage();
        // The symbol leads the badge inside its padding, as tall as a line of its text.
        const int side = image.height() - 8;
        // The padding is 4 above and below and 8 in front: an image 24 high holds a symbol 16 wide
        // and high at (8, 4).
        const QRectF square(8, 4, side, side);
        CapsuleBadge::Look look;
        look.tint = MaintenanceBadge::presentation(verdict).tint;
        const QColor fill = CapsuleBadge::inkColor(look, badge.palette());
        const double ratio = test::strongestContrast(image, test::symbolPart(square, mark), fill);
        QVERIFY2(ratio >= Theme::kControlContrast,
                 qPrintable(u"the mark stands %1:1 out of %2"_s.arg(ratio, 0, 'f', 2).arg(fill.name())));
    }

    // The legend, the current verdict's line and the others', and the note under it read 4.5:1 on the
    // popover in the desktop's light and dark palettes.
    void thePopoverReadsInLightAndDark_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void thePopoverReadsInLightAndDark()
    {
        QFETCH(bool, dark);
        const test::ApplicationPaletteScope desktop(test::desktopPalette(dark));
        MaintenanceBadge badge(MaintenanceHealth::active(2, false), releasedDaysAgo({10, 40}), std::nullopt,
                               *m_app.defaults);
        Popover* popover = open(badge);
        QVERIFY(popover && popover->isVisible());
        const QColor ground = popover->palette().color(QPalette::Window);
        QList<QLabel*> labels{popover->findChild<QLabel*>(u"maintenanceFootnote"_s)};
        for (int row = 0; row < 4; ++row) {
            labels << popover->findChild<QWidget*>(u"legendRow%1"_s.arg(row))->findChildren<QLabel*>();
        }
        // One footnote and two labels in each of the four rows make 9. Without the count, a label
        // that is gone would simply go unmeasured.
        QCOMPARE(labels.size(), 9);
        for (const QLabel* label : labels) {
            // Measured with any fading applied, because a dimmed row can have a dark enough text
            // colour and still be drawn too faint.
            const double ratio = Theme::contrast(seenColour(label, popover), ground);
            QVERIFY2(ratio >= Theme::kTextContrast,
                     qPrintable(u"\"%1\" reads %2:1"_s.arg(label->text()).arg(ratio, 0, 'f', 2)));
        }
        popover->close();
    }

    // Every legend dot, the current verdict's and the others', stands 3:1 out of the popover as drawn.
    void theLegendDotsStandOut_data() { thePopoverReadsInLightAndDark_data(); }

    void theLegendDotsStandOut()
    {
        QFETCH(bool, dark);
        const test::ApplicationPaletteScope desktop(test::desktopPalette(dark));
        MaintenanceBadge badge(MaintenanceHealth::active(2, false), releasedDaysAgo({10, 40}), std::nullopt,
                               *m_app.defaults);
        Popover* popover = open(badge);
        QVERIFY(popover && popover->isVisible());
        const QImage drawn = popover->grab().toImage();
        const QColor ground = popover->palette().color(QPalette::Window);
        for (int row = 0; row < 4; ++row) {
            // The dot: the row's one part that is not a text.
            const QWidget* dot = nullptr;
            for (const QWidget* part :
                 popover->findChild<QWidget*>(u"legendRow%1"_s.arg(row))->findChildren<QWidget*>()) {
                dot = qobject_cast<const QLabel*>(part) == nullptr ? part : dot;
            }
            QVERIFY(dot != nullptr);
            // Widget coordinates become device pixels of the grabbed image: at a ratio of 2, a dot
            // 8 wide at (12, 40) is looked for at (24, 80), 16 wide.
            const QRect area(dot->mapTo(popover, QPoint(0, 0)) * drawn.devicePixelRatio(),
                             dot->size() * drawn.devicePixelRatio());
            const double ratio = test::strongestContrast(drawn, area, ground);
            QVERIFY2(ratio >= Theme::kControlContrast,
                     qPrintable(u"row %1's dot reads %2:1"_s.arg(row).arg(ratio, 0, 'f', 2)));
        }
        popover->close();
    }
};

KORVANE_QTEST_MAIN(MaintenanceBadgeTest)
#include "MaintenanceBadgeTest.moc"
