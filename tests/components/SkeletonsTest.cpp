/*
 * Checks the loading placeholders from the bottom up: the timing of the sweep, the geometry and
 * colour of one block, the cells of each layout, and finally widgets on screen. Most of it
 * compares computed numbers without showing a window. The timer test shows real widgets and reads
 * the shared animation, so it needs every placeholder of other tests to be detached by then.
 */
#include "components/ResultsSkeleton.h"
#include "components/ReviewsSkeleton.h"
#include "components/SkeletonAnimation.h"
#include "components/SkeletonBlock.h"
#include "support/QtTestMain.h"
#include "support/Screenshots.h"

#include <QImage>
#include <QPainter>

using namespace korvane;
using namespace Qt::StringLiterals;

class SkeletonsTest : public QObject
{
    Q_OBJECT

private slots:
    void sweepRunsFromLeftToRightAndRepeats();
    void bandMovesByTheBlockWidth();
    void blockIsAFaintShape();
    void layoutsPlaceTheirCells();
    void oneTimerServesEveryPlaceholder();
    void placeholdersTakeNoClicks();
};

void SkeletonsTest::sweepRunsFromLeftToRightAndRepeats()
{
    // The phase climbs evenly from -1 to 1.6 in 1400 ms and starts over: halfway, at 700, it is -1
    // + 2.6 / 2 = 0.3, and 2100 is the same point one round later.
    QCOMPARE(SkeletonAnimation::phaseAt(0), -1.0);
    QCOMPARE(SkeletonAnimation::phaseAt(700), 0.3);
    QVERIFY(std::abs(SkeletonAnimation::phaseAt(1399) - 1.6) < 0.01);
    QCOMPARE(SkeletonAnimation::phaseAt(1400), -1.0);
    QCOMPARE(SkeletonAnimation::phaseAt(2100), 0.3);
}

void SkeletonsTest::bandMovesByTheBlockWidth()
{
    // The offset is phase times width: 1.6 * 90 = 144.
    const SkeletonBlock fixed{90.0, 9.0, 4};
    QCOMPARE(fixed.bandOffset(-1), -90.0);  // wholly left of the block
    QCOMPARE(fixed.bandOffset(1.6), 144.0); // wholly right of it
    // Without a width of its own the block takes all 500 offered but keeps its height of 11.
    const SkeletonBlock flexible{std::nullopt, 11.0, 4};
    QCOMPARE(flexible.bandOffset(1), 260.0);
    QCOMPARE(flexible.sizeIn(QSizeF(500, 40)), QSizeF(500, 11));
}

void SkeletonsTest::blockIsAFaintShape()
{
    QImage image(100, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPalette light;
    light.setColor(QPalette::Window, Qt::white);
    light.setColor(QPalette::WindowText, Qt::black);
    {
        // The painter must end before the pixels are read, hence the inner scope.
        QPainter painter(&image);
        // Centred in 100 x 20, the shape spans x 10 to 90 and y 5 to 15. Phase -1 keeps the band
        // off it, so the pixel read shows the plain fill.
        SkeletonBlock{80.0, 10.0, 4}.paint(painter, QRectF(0, 0, 100, 20), -1, light);
    }
    const QColor inside = image.pixelColor(50, 10);
    QVERIFY(inside.lightness() < 255 && inside.lightness() > 180);
    QCOMPARE(image.pixelColor(2, 2), QColor(Qt::white)); // outside the centred shape
}

void SkeletonsTest::layoutsPlaceTheirCells()
{
    const AdaptiveColumns columns{200, 14};
    ResultsSkeleton grid(ResultsLayout::grid, 8, columns);
    const auto cells = grid.cellRects(900);
    QCOMPARE(cells.size(), std::size_t(8));
    // Margins of 16 leave 868: four columns need 4 * 200 + 3 * 14 = 842, five would need 1056.
    // Cell 4 thus opens the second row.
    QCOMPARE(columns.count(900 - 32), 4);
    QCOMPARE(cells.at(0).topLeft(), QPointF(16, 16));
    QCOMPARE(cells.at(4).top(), 16 + 216 + 14.0);
    QCOMPARE(cells.at(0).height(), 216.0);

    ResultsSkeleton showcase(ResultsLayout::showcase, 4, columns);
    QCOMPARE(showcase.effectiveColumns().minimumWidth, 380.0); // its own column, not the caller's
    // Two columns of 380 with a gap of 16 fit in 868, three do not, so cell 2 lies below cell 0.
    const auto wide = showcase.cellRects(900);
    QCOMPARE(wide.at(1).left() - wide.at(0).right(), 16.0);
    QCOMPARE(wide.at(2).top(), wide.at(0).bottom() + 16);

    ResultsSkeleton list(ResultsLayout::list, 3, columns);
    const auto rows = list.cellRects(600);
    QCOMPARE(rows.at(1).top() - rows.at(0).bottom(), 2.0);
    QCOMPARE(rows.at(0).left(), 16.0);

    ResultsSkeleton none(ResultsLayout::grid, 0, columns);
    QVERIFY(none.cellRects(900).empty());
    // With no cells only the two margins of 16 remain.
    QCOMPARE(none.contentHeight(900), 32.0);
    QCOMPARE(ReviewsSkeleton(0).heightForWidth(300), 0);
    QCOMPARE(ReviewsSkeleton(3).heightForWidth(300), 3 * 83 + 2 * 10);
}

void SkeletonsTest::oneTimerServesEveryPlaceholder()
{
    auto& animation = SkeletonAnimation::shared();
    QVERIFY(!animation.isRunning());
    {
        ResultsSkeleton grid(ResultsLayout::grid, 8, {});
        ReviewsSkeleton reviews(3);
        grid.resize(700, 500);
        grid.show();
        reviews.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid, korvane::test::kUnhurriedWaitMs));
        QCOMPARE(animation.attachedCount(), 2);
        QVERIFY(animation.isRunning());
        test::keepScreenshot(grid, u"results-skeleton"_s);
        // Hiding alone detaches a placeholder, though the widget still exists.
        reviews.hide();
        QCOMPARE(animation.attachedCount(), 1);
    }
    // Polled, as the timer may stop a little after the last placeholder is gone.
    QTRY_VERIFY(!animation.isRunning());
    QCOMPARE(animation.attachedCount(), 0);
}

void SkeletonsTest::placeholdersTakeNoClicks()
{
    ResultsSkeleton list(ResultsLayout::list, 4, {});
    QVERIFY(list.widget()->testAttribute(Qt::WA_TransparentForMouseEvents));
    QCOMPARE(list.focusPolicy(), Qt::NoFocus);
    ReviewsSkeleton reviews(2);
    QVERIFY(reviews.testAttribute(Qt::WA_TransparentForMouseEvents));
}

KORVANE_QTEST_MAIN(SkeletonsTest)
#include "SkeletonsTest.moc"
