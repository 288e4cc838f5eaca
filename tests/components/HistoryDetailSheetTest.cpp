/*
 * Checks the sheet that lists a history's rows in a table, offers them as copied text and closes
 * on Return. Rows are handed over in the order they were recorded, and the table and the copied
 * text both turn them newest first, so the expected cells run opposite to the input. A missing
 * change appears as a dash in the table but as an empty field in the copied text. The last test
 * draws the table and measures that dash against its background.
 */
#include "components/HistoryDetailSheet.h"

#include "components/Contrast.h"
#include "components/HistoryRowsModel.h"
#include "support/DesktopPalettes.h"
#include "support/DrawnContrast.h"
#include "support/QtTestMain.h"
#include "support/Screenshots.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

using namespace korvane;
using namespace Qt::StringLiterals;

namespace {

// The odd hour shows that dates are written with their time, 2:05 PM, and not as a day alone.
const Date kMarch1 = Date::fromUnixTime(1709301900); // 2024-03-01 14:05 UTC
constexpr double kDay = 86400;

// Reads the text through the model by index, so it sees what the table is given to show without
// needing it drawn.
QString cell(QTableView* table, int row, int column)
{
    return table->model()->index(row, column).data().toString();
}

} // namespace

class HistoryDetailSheetTest : public QObject
{
    Q_OBJECT

private slots:
    void rowsAreNewestRecordedFirst();
    void copiedTextIsTabSeparated();
    void tableShowsTheRows();
    void returnClosesTheSheet();
    void theOldestRowsDashReads_data();
    void theOldestRowsDashReads();
};

void HistoryDetailSheetTest::rowsAreNewestRecordedFirst()
{
    // The second and third rows share a date, and nothing but their place in the list says which
    // was recorded later. Newest first must therefore turn ties round as well: a stable sort by
    // falling date alone would leave $2.99 ahead of $1.99.
    const std::vector<HistoryRow> rows = {{kMarch1, "$4.99", std::nullopt},
                                          {kMarch1.addingSeconds(kDay), "$2.99", "−$2.00"},
                                          {kMarch1.addingSeconds(kDay), "$1.99", "−$1.00"},
                                          {kMarch1.addingSeconds(3 * kDay), "$0.99", "−$1.00"}};
    const auto sorted = HistoryDetailSheet::newestFirst(rows);
    QCOMPARE(sorted.at(0).value, std::string("$0.99"));
    QCOMPARE(sorted.at(1).value, std::string("$1.99")); // same date: the one recorded later first
    QCOMPARE(sorted.at(2).value, std::string("$2.99"));
    QCOMPARE(sorted.at(3).value, std::string("$4.99"));
}

void HistoryDetailSheetTest::copiedTextIsTabSeparated()
{
    const std::vector<HistoryRow> rows = {{kMarch1, "$4.99", std::nullopt},
                                          {kMarch1.addingSeconds(kDay), "$2.99\tsale\nends", "−$2.00"}};
    // Lines are joined by newlines with none at the end. The oldest row has no change, so its line
    // ends in the tab before an empty field, which keeps three columns.
    const QString expected = u"Date\tPrice\tChange\n"
                             u"Mar 2, 2024, 2:05\u202fPM\t$2.99\tsale\nends\t−$2.00\n"
                             u"Mar 1, 2024, 2:05\u202fPM\t$4.99\t"_s;
    QCOMPARE(HistoryDetailSheet::tsvText(rows, u"Price"_s), expected);
    // Without rows the heading line is left, with the caller's name for the middle column.
    QCOMPARE(HistoryDetailSheet::tsvText({}, u"Rank"_s), u"Date\tRank\tChange"_s);

    HistoryDetailSheet sheet(u"Price History"_s, std::nullopt, rows, u"Price"_s);
    // Seeds the clipboard so that text left from earlier cannot pass. If no button reads Copy,
    // nothing is clicked and the comparison below fails on this text.
    QGuiApplication::clipboard()->setText(u"something else"_s);
    for (QPushButton* button : sheet.findChildren<QPushButton*>()) {
        if (button->text() == u"Copy"_s) {
            button->click();
        }
    }
    QCOMPARE(QGuiApplication::clipboard()->text(), expected);
}

void HistoryDetailSheetTest::tableShowsTheRows()
{
    const std::vector<HistoryRow> rows = {{kMarch1, "#12", std::nullopt}, {kMarch1.addingSeconds(kDay), "#5", "▲7"}};
    HistoryDetailSheet sheet(u"Chart Rank"_s, u"Top Free · United States"_s, rows, u"Rank"_s);
    // Watches the model for broken rules of the item model interface for as long as it lives, and
    // reports them as test failures. Being declared after the sheet, it is destroyed before the
    // model it watches.
    QAbstractItemModelTester tester(sheet.table()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    auto* table = sheet.table();
    QCOMPARE(table->model()->rowCount(), 2);
    QCOMPARE(table->model()->headerData(1, Qt::Horizontal).toString(), u"Rank"_s);
    // Row 0 is the second row handed in, the newer one; the first, without a change, ends up in
    // row 1.
    QCOMPARE(cell(table, 0, 1), u"#5"_s);
    QCOMPARE(cell(table, 0, 2), u"▲7"_s);
    QCOMPARE(cell(table, 1, 2), u"—"_s);
    QCOMPARE(cell(table, 1, 0), u"Mar 1, 2024, 2:05\u202fPM"_s);
    QVERIFY(sheet.findChild<QLabel*>(u"subtitle"_s));
    sheet.show();
    test::keepScreenshot(sheet, u"history-sheet"_s);

    // Without a subtitle the label isn't created at all, and a sheet without rows still has a
    // working, empty model.
    HistoryDetailSheet plain(u"Price History"_s, std::nullopt, {}, u"Price"_s);
    QVERIFY(!plain.findChild<QLabel*>(u"subtitle"_s));
    QCOMPARE(plain.table()->model()->rowCount(), 0);
}

void HistoryDetailSheetTest::returnClosesTheSheet()
{
    HistoryDetailSheet sheet(u"Price History"_s, std::nullopt, {{kMarch1, "$1", std::nullopt}}, u"Price"_s);
    sheet.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sheet, korvane::test::kUnhurriedWaitMs));
    // The key goes to the sheet itself, once its window is exposed. The sheet must both disappear
    // and report Accepted, as Escape would close it too but with Rejected.
    QTest::keyClick(&sheet, Qt::Key_Return);
    QTRY_VERIFY(!sheet.isVisible());
    QCOMPARE(sheet.result(), int(QDialog::Accepted));
}

// Both palettes are measured, since a grey that reads well on a light table may fade on a dark
// one.
void HistoryDetailSheetTest::theOldestRowsDashReads_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

// The "—" of the oldest row, which has no change, reads 4.5:1 on the table as drawn.
void HistoryDetailSheetTest::theOldestRowsDashReads()
{
    QFETCH(bool, dark);
    // Set before the sheet is made, so that its colours are taken from the palette under test.
    test::useDesktopStyle(dark);
    HistoryDetailSheet sheet(u"Price History"_s, std::nullopt,
                             {{kMarch1, "$4.99", std::nullopt}, {kMarch1.addingSeconds(kDay), "$2.99", "−$2.00"}},
                             u"Price"_s);
    sheet.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sheet, korvane::test::kUnhurriedWaitMs));
    auto* table = sheet.table();
    // Two rows are given and the newest comes first, so the row without a change is row 1; column
    // 2 holds the change.
    const QModelIndex dash = table->model()->index(1, 2);
    QCOMPARE(dash.data().toString(), u"—"_s);
    // The viewport is grabbed, not the whole table, because visualRect is given in the viewport's
    // coordinates; the header would shift the cell.
    const QImage image = table->viewport()->grab().toImage();
    const QRect area = table->visualRect(dash);
    // The background is read one pixel inside the cell's corner, clear of the dash in the middle.
    // The strongest contrast in the cell counts, since smoothed edges of the dash blend into the
    // background and would read too weak.
    const double ratio = test::strongestContrast(image, area, image.pixelColor(area.topLeft() + QPoint(1, 1)));
    QVERIFY2(ratio >= Theme::kTextContrast, qPrintable(u"the dash reads %1:1"_s.arg(ratio, 0, 'f', 2)));
}

// As the Q_OBJECT class lives in this source file, its moc code must be included below it.
KORVANE_QTEST_MAIN(HistoryDetailSheetTest)
#include "HistoryDetailSheetTest.moc"
