// The alerts page as the window builds it: the dates of its rows.
#include "views/alerts/AlertsPage.h"

#include "app/PageContext.h"
#include "models/AlertRecord.h"
#include "platform/Store.h"
#include "support/LocaleGuard.h"
#include "support/PageHarness.h"
#include "support/QtTestMain.h"
#include "views/alerts/AlertListModel.h"
#include "views/alerts/AlertRowDelegate.h"
#include "views/shell/Destinations.h"
#include "views/shell/Page.h"

#include <QListView>
#include <QTest>
#include <memory>

using namespace korvane;

namespace {

// 2024-03-10 12:00 UTC.
const Date kAlertsDayOne = Date::fromUnixTime(1710072000);
constexpr int kAlertsPerDay = 8;

} // namespace

class AlertsPageTest : public QObject {
  Q_OBJECT

  std::unique_ptr<test::PageHarness> m_harness;
  std::unique_ptr<Page> m_page;
  AlertsPage *m_alerts = nullptr;

  // A day of alerts, a minute apart, counting back from `day`.
  void storeDay(Date day, const std::string &kind, int count = kAlertsPerDay) {
    ModelContext &context = m_harness->store->mainContext();
    for (int i = 0; i < count; ++i) {
      AlertRecord record;
      record.trackId = 100 + i;
      record.country = "us";
      record.appName = "App " + std::to_string(i);
      record.kindRaw = kind;
      record.date = day.addingSeconds(-60.0 * i);
      context.insert(record);
    }
    context.save();
  }

  void openPage(int rows) {
    m_page.reset(Destinations::standard()
                     .row(SidebarItem::alerts)
                     .makePage(*m_harness->context));
    m_alerts = qobject_cast<AlertsPage *>(m_page.get());
    QVERIFY(m_alerts != nullptr);
    m_page->resize(720, 360);
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
    QTRY_COMPARE(m_alerts->model().rowCount(), rows);
  }

  QListView &list() { return m_alerts->list(); }

private slots:

  void init() { m_harness = test::PageHarness::fresh("alerts"); }

  void cleanup() {
    m_page.reset();
    m_harness.reset();
  }

  void aRowSaysWhenItsAlertCameInNamedWords_data() {
    QTest::addColumn<double>("secondsLater");
    QTest::addColumn<QString>("shown");
    QTest::newRow("at once") << 0.0 << "now";
    QTest::newRow("an hour") << 3600.0 << "1 hour ago";
    QTest::newRow("a day") << 1.2 * 86400 << "yesterday";
    QTest::newRow("a week") << 8.0 * 86400 << "last week";
  }

  void aRowSaysWhenItsAlertCameInNamedWords() {
    QFETCH(double, secondsLater);
    QFETCH(QString, shown);
    test::LocaleGuard guard;
    storeDay(kAlertsDayOne, "priceDrop", 1);
    openPage(2);
    auto *delegate = qobject_cast<AlertRowDelegate *>(list().itemDelegate());
    QVERIFY(delegate != nullptr);
    delegate->setClock(
        [secondsLater] { return kAlertsDayOne.addingSeconds(secondsLater); });
    QCOMPARE(delegate->dateText(m_alerts->model().record(1).record), shown);
  }
};

KORVANE_QTEST_MAIN(AlertsPageTest)
#include "AlertsPageTest.moc"
