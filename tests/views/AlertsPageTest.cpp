// The alerts page as the window builds it: the dates of its rows and the day heading pinned over its list.
#include "views/alerts/AlertsPage.h"

#include "app/PageContext.h"
#include "components/PinnedSectionHeader.h"
#include "models/AlertRecord.h"
#include "platform/Store.h"
#include "support/LocaleGuard.h"
#include "support/MenuActions.h"
#include "support/PageHarness.h"
#include "support/QtTestMain.h"
#include "support/SheetLook.h"
#include "views/alerts/AlertListModel.h"
#include "views/alerts/AlertRowDelegate.h"
#include "views/shell/Destinations.h"
#include "views/shell/Page.h"

#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <memory>

using namespace korvane;

namespace {

// 2024-03-10 12:00 UTC and the day before.
const Date kAlertsDayOne = Date::fromUnixTime(1710072000);
// Built from kAlertsDayOne, so it has to stay below it: constants of one source file are
// initialised in the order they are written.
const Date kAlertsDayTwo = kAlertsDayOne.addingSeconds(-86400);
// The filter entry "New version (8)" spells this count out, so the two change together. The
// scrolling tests also need enough rows to move any chosen one to the top.
constexpr int kAlertsPerDay = 8;

} // namespace

// Each test runs on its own store: init() makes a fresh harness, the test stores alerts and opens
// the page, and cleanup() drops both. Rows are counted with their day headings, so one day of
// eight alerts takes nine rows.
class AlertsPageTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::PageHarness> m_harness;
    // Declared after the harness so that it is destroyed first, since the page is built on the
    // harness's context.
    std::unique_ptr<Page> m_page;
    // Borrowed from m_page, which owns the object; set by openPage().
    AlertsPage* m_alerts = nullptr;

    // A day of alerts, a minute apart, counting back from `day`.
    void storeDay(Date day, const std::string& kind, int count = kAlertsPerDay)
    {
        ModelContext& context = m_harness->store->mainContext();
        for (int i = 0; i < count; ++i) {
            AlertRecord record;
            record.trackId = 100 + i;
            record.country = "us";
            record.appName = "App " + std::to_string(i);
            record.kindRaw = kind;
            // The first alert falls on `day` itself and the eighth 420 seconds earlier, so noon
            // reaches back only to 11:53 and the group stays within one UTC day.
            record.date = day.addingSeconds(-60.0 * i);
            context.insert(record);
        }
        context.save();
    }

    // `rows` counts headings as well as alerts: two alerts of one day make 3.
    void openPage(int rows)
    {
        m_page.reset(Destinations::standard().row(SidebarItem::alerts).makePage(*m_harness->context));
        m_alerts = qobject_cast<AlertsPage*>(m_page.get());
        QVERIFY(m_alerts != nullptr);
        m_page->resize(720, 360);
        m_page->show();
        // Geometry, grabs and clicks through the window need it on screen, so nothing is measured
        // before it is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get(), korvane::test::kUnhurriedWaitMs));
        QTRY_COMPARE(m_alerts->model().rowCount(), rows);
    }

    QListView& list() { return m_alerts->list(); }

    // Dereferences the search result unchecked; openTwoDays() verifies that the heading exists
    // before a test gets here.
    PinnedSectionHeader& pinned() { return *list().viewport()->findChild<PinnedSectionHeader*>(); }

    QString pinnedTitle() { return pinned().heading().data(Qt::DisplayRole).toString(); }

    QString rowTitle(int row) { return m_alerts->model().index(row).data(Qt::DisplayRole).toString(); }

    // Scrolls the list so that the row's top is `y` pixels from the viewport's top.
    void scrollRowTo(int row, int y)
    {
        QScrollBar* bar = list().verticalScrollBar();
        // With the bar at 100, the row's top at 250 and `y` at 10, the new value is 340, which
        // moves the row up by 240. This takes one scroll step to be one pixel. A negative `y`
        // leaves the row cut off by the viewport's top.
        bar->setValue(bar->value() + list().visualRect(m_alerts->model().index(row)).top() - y);
        // A scroll bar clamps its value to its range, so a row too near either end of the list
        // would stop short; this catches it.
        QCOMPARE(list().visualRect(m_alerts->model().index(row)).top(), y);
    }

    // Two days of alerts: rows 0 and 9 head them.
    void openTwoDays()
    {
        storeDay(kAlertsDayOne, "priceDrop");
        storeDay(kAlertsDayTwo, "newVersion");
        openPage(2 * (kAlertsPerDay + 1));
        QVERIFY(list().viewport()->findChild<PinnedSectionHeader*>() != nullptr);
        QVERIFY(m_alerts->model().index(kAlertsPerDay + 1).data(AlertListModel::IsHeaderRole).toBool());
        // Were the two titles equal, comparing the pinned title with either row would prove
        // nothing about which day is pinned.
        QVERIFY(rowTitle(0) != rowTitle(kAlertsPerDay + 1));
    }

    // Clicks where the user sees `point` of the list's viewport, on whatever widget is there.
    void clickViewportAt(QPoint point)
    {
        // The click goes to the window, not to a widget, so Qt itself finds what lies at the
        // point. Sent straight to the viewport, it would bypass a heading on top.
        QTest::mouseClick(m_page->windowHandle(), Qt::LeftButton, {}, list().viewport()->mapTo(m_page.get(), point));
    }

private slots:

    void init() { m_harness = test::PageHarness::fresh("alerts"); }

    void cleanup()
    {
        // The page goes before the harness whose context it was made with.
        m_page.reset();
        m_harness.reset();
    }

    void clearHistoryAsksInASheetOfTheWindow_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("Cancel") << false;
        QTest::newRow("Clear") << true;
    }

    void clearHistoryAsksInASheetOfTheWindow()
    {
        QFETCH(bool, confirmed);
        storeDay(kAlertsDayOne, "priceDrop", 2);
        openPage(3);
        QString sheet;
        QString asked;
        // Set up before the click that brings up the dialog, and held in a variable so that it
        // lasts through the test.
        const auto watch = test::whenAModalDialogShows<QMessageBox>([&](QMessageBox& box) {
            sheet = test::sheetFault(box, *m_page);
            asked = box.windowTitle();
            for (QAbstractButton* button : box.buttons()) {
                const bool clears = box.buttonRole(button) == QMessageBox::DestructiveRole;
                // Picks the destructive button when `confirmed` is true and the first other button
                // when it is false.
                if (clears == confirmed) {
                    button->click();
                    return;
                }
            }
        });
        QTest::mouseClick(&m_alerts->clearButton(), Qt::LeftButton);
        QTRY_COMPARE(asked, QString("Clear alert history?"));
        QCOMPARE(sheet, QString());
        QTRY_VERIFY(!test::hasShownScrim(*m_page));
        // Clearing takes the day's heading along with its alerts, hence 0; cancelling keeps two
        // alerts and their heading.
        QTRY_COMPARE(m_alerts->model().rowCount(), confirmed ? 0 : 3);
    }

    // An alert stored while the confirmation asks is not among those it named, and stays.
    void clearHistoryClearsTheAlertsItNamed()
    {
        storeDay(kAlertsDayOne, "priceDrop", 4);
        openPage(5);
        QPointer<QMessageBox> asked;
        // Only notes the box and leaves it unanswered, so the test can store another alert while
        // the question is still open.
        const auto watch = test::whenAModalDialogShows<QMessageBox>([&asked](QMessageBox& box) { asked = &box; });
        QTest::mouseClick(&m_alerts->clearButton(), Qt::LeftButton);
        QTRY_VERIFY(asked);
        QAbstractButton* clear = nullptr;
        for (QAbstractButton* button : asked->buttons()) {
            clear = asked->buttonRole(button) == QMessageBox::DestructiveRole ? button : clear;
        }
        QVERIFY(clear != nullptr);
        // The label counts alerts, not rows: four, though the list shows five with the heading.
        QCOMPARE(clear->text(), QString("Clear 4 Alerts"));

        // A minute after noon is still the same day, so the alert joins the existing heading and
        // adds one row, 5 to 6. Waiting for that row makes sure the page knows of the alert before
        // the answer is given.
        storeDay(kAlertsDayOne.addingSeconds(60), "wentFree", 1);
        QTRY_COMPARE(m_alerts->model().rowCount(), 6);
        clear->click();
        QTRY_COMPARE(m_alerts->model().rowCount(), 2);
        // Two rows show only that one alert is left under its heading; the store tells which one.
        const std::vector<AlertRecord> left = m_harness->store->mainContext().fetch<AlertRecord>();
        QCOMPARE(left.size(), std::size_t(1));
        QCOMPARE(left.front().kindRaw, std::string("wentFree"));
    }

    void aRowSaysWhenItsAlertCameInNamedWords_data()
    {
        QTest::addColumn<double>("secondsLater");
        QTest::addColumn<QString>("shown");
        QTest::newRow("at once") << 0.0 << "now";
        QTest::newRow("an hour") << 3600.0 << "1 hour ago";
        // 1.2 days after noon on 10 March is 16:48 UTC on 11 March.
        QTest::newRow("a day") << 1.2 * 86400 << "yesterday";
        QTest::newRow("a week") << 8.0 * 86400 << "last week";
    }

    void aRowSaysWhenItsAlertCameInNamedWords()
    {
        QFETCH(double, secondsLater);
        QFETCH(QString, shown);
        test::LocaleGuard guard;
        storeDay(kAlertsDayOne, "priceDrop", 1);
        openPage(2);
        auto* delegate = qobject_cast<AlertRowDelegate*>(list().itemDelegate());
        QVERIFY(delegate != nullptr);
        // The lambda copies `secondsLater` because the delegate keeps the clock until cleanup()
        // destroys the page, after this function's locals are gone.
        delegate->setClock([secondsLater] { return kAlertsDayOne.addingSeconds(secondsLater); });
        // Row 0 is the heading, so the alert is row 1. Its date is exactly kAlertsDayOne, which
        // makes its age exactly `secondsLater`.
        QCOMPARE(delegate->dateText(m_alerts->model().record(1).record), shown);
    }

    void theDayAtTheTopStaysPinnedUntilTheNextDayPushesItUp()
    {
        openTwoDays();
        const int secondDay = kAlertsPerDay + 1;
        QVERIFY(pinned().isVisible());
        QCOMPARE(pinnedTitle(), rowTitle(0));
        QTRY_COMPARE(pinned().geometry(),
                     QRect(0, 0, list().viewport()->width(), list().visualRect(pinned().heading()).height()));
        const int height = pinned().height();

        // The second day's heading arrives under the first and pushes it up.
        scrollRowTo(secondDay, height / 2);
        QCOMPARE(pinnedTitle(), rowTitle(0));
        // The pinned heading's bottom edge meets the next heading's top. At a height of 31 that
        // top is at 15 and the pinned one at -16; the halving is written the same way on both
        // sides so that odd heights agree.
        QCOMPARE(pinned().y(), height / 2 - height);

        // Past the first day's rows the second day is pinned.
        scrollRowTo(secondDay + 2, 10);
        QCOMPARE(pinnedTitle(), rowTitle(secondDay));
        QCOMPARE(pinned().y(), 0);

        // A narrower window keeps it across the list.
        m_page->resize(560, 360);
        QTRY_COMPARE(pinned().width(), list().viewport()->width());

        list().verticalScrollBar()->setValue(0);
        QCOMPARE(pinnedTitle(), rowTitle(0));
        QCOMPARE(pinned().y(), 0);

        // Filtering to the second day's kind resets the rows: its day is the only one left.
        const QString secondTitle = rowTitle(secondDay);
        // The second day's title was read beforehand because the filter leaves nine rows, 0 to 8,
        // and its heading moves from row 9 to row 0.
        test::actionNamed(*m_alerts->filterButton().menu(), "New version (8)")->trigger();
        QTRY_COMPARE(m_alerts->model().rowCount(), kAlertsPerDay + 1);
        QTRY_COMPARE(pinnedTitle(), secondTitle);
    }

    void rowsDoNotShowThroughThePinnedHeadingInAnyPalette()
    {
        openTwoDays();
        // A card fills the middle of the heading's height.
        scrollRowTo(2, -10);
        QVERIFY(pinned().isVisible());
        // Near the right edge and halfway down the heading, a spot meant to hold background and no
        // title text.
        const QPoint clear(pinned().width() - 20, pinned().height() / 2);
        QCOMPARE(list().viewport()->grab().toImage().pixelColor(clear), list().palette().color(QPalette::Window));

        QPalette tinted = m_page->palette();
        tinted.setColor(QPalette::Window, QColor(40, 60, 90));
        // Base differs clearly from Window, so a heading painted in the wrong one of the two fails
        // the comparison below.
        tinted.setColor(QPalette::Base, QColor(250, 250, 250));
        m_page->setPalette(tinted);
        QTRY_COMPARE(list().viewport()->grab().toImage().pixelColor(clear), QColor(40, 60, 90));
    }

    void everyRowIsReachedByKeysWithoutHidingUnderThePinnedHeading()
    {
        openTwoDays();
        list().setFocus();
        const auto checkCurrentInSight = [this](const char* direction) {
            const QModelIndex current = list().currentIndex();
            // A heading as the current row is exempt from the check.
            if (current.data(AlertListModel::IsHeaderRole).toBool()) {
                return true;
            }
            const QRect row = list().visualRect(current);
            // QRect::bottom() is the last pixel inside the rectangle. In a viewport 300 high a row
            // may end at 299, and under a heading covering 0 to 29 it may start at 30.
            const bool inSight = row.bottom() < list().viewport()->height() &&
                                 (pinned().isHidden() || row.top() > pinned().geometry().bottom());
            if (!inSight) {
                qWarning("Row %d is out of sight going %s: %d..%d under a heading to %d", current.row(), direction,
                         row.top(), row.bottom(), pinned().geometry().bottom());
            }
            return inSight;
        };
        // The arrows step over the headings, from alert to alert.
        std::vector<int> records;
        // Gathers rows 1 to 8 and 10 to 17. The step from 8 to 10 is where an arrow key has to
        // pass over the second heading.
        for (int row = 0; row < m_alerts->model().rowCount(); ++row) {
            if (!m_alerts->model().index(row).data(AlertListModel::IsHeaderRole).toBool()) {
                records.push_back(row);
            }
        }
        QVERIFY(records.size() > 2);
        list().setCurrentIndex(m_alerts->model().index(records.front()));
        for (std::size_t step = 1; step < records.size(); ++step) {
            QTest::keyClick(&list(), Qt::Key_Down);
            QCOMPARE(list().currentIndex().row(), records[step]);
            QVERIFY(checkCurrentInSight("down"));
        }
        // The last alert is already current, so the walk starts one before it: the condition
        // decrements ahead of the body, giving 14 down to 0 for 16 alerts, and the unsigned
        // counter is tested before it could wrap.
        for (std::size_t step = records.size() - 1; step-- > 0;) {
            QTest::keyClick(&list(), Qt::Key_Up);
            QCOMPARE(list().currentIndex().row(), records[step]);
            QVERIFY(checkCurrentInSight("up"));
        }
        QVERIFY(list().hasFocus());
    }

    void aClickOnThePinnedHeadingOpensNoRowUnderIt()
    {
        openTwoDays();
        scrollRowTo(3, -10);
        QSignalSpy clicked(&list(), &QAbstractItemView::clicked);
        const int middle = list().viewport()->width() / 2;
        clickViewportAt({middle, pinned().height() / 2});
        QCOMPARE(clicked.count(), 0);

        // The counterpart in the same column: a click just below the heading does reach a row,
        // which shows that the silence above came from the heading and not from a click that went
        // nowhere.
        const QPoint below(middle, pinned().height() + 10);
        clickViewportAt(below);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.at(0).at(0).value<QModelIndex>(), list().indexAt(below));
    }
};

// The .moc include below belongs with it: Q_OBJECT is used in a source file here, so the generated
// code has to be compiled in this same file.
KORVANE_QTEST_MAIN(AlertsPageTest)
#include "AlertsPageTest.moc"
