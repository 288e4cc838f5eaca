/*
 * Checks how blocks and whole widgets are laid out over PDF pages. The planning functions are
 * tested on bare numbers against tables worked out for letter paper, and the planned page count is
 * then compared with the pages of a PDF written from the same heights. The widget tests go further
 * and read the finished PDF back, looking for each word's place and ink on its page. Sizes that
 * can't be planned must be refused with an empty result.
 */
#include "components/PaginatedPDF.h"

#include "components/PriceHistoryChart.h"
#include "support/PdfPages.h"
#include "support/QtTestMain.h"
#include "support/Screenshots.h"

#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <cmath>
#include <limits>
#include <map>

using namespace korvane;
using namespace Qt::StringLiterals;

// Lets the tables below hold lists of heights, flags, placements and spans as columns.
Q_DECLARE_METATYPE(std::vector<double>)
Q_DECLARE_METATYPE(std::vector<bool>)
Q_DECLARE_METATYPE(std::vector<korvane::PaginatedPDF::Placement>)
Q_DECLARE_METATYPE(std::vector<korvane::PaginatedPDF::Span>)

namespace {

// Letter paper with half-inch margins: a printable area of 540 × 720 points.
const PaginatedPDF::Geometry kLetter{612, 792, 36};
// The page's height less both margins: 792 - 2 × 36 = 720 points. The tables count in this unit.
constexpr double kPrintable = 720;

int pageCount(const QByteArray& pdf)
{
    // Counts the page objects; the lookahead skips the "/Pages" node that holds them together.
    // Reading the bytes as Latin-1 turns each into one character, so binary streams in the file do
    // no harm.
    static const QRegularExpression page(u"/Type\\s*/Page(?!s)"_s);
    return static_cast<int>(QString::fromLatin1(pdf).count(page));
}

// The drawing function runs later, during rendering, so it keeps its own copies of the height and
// colour instead of references to the parameters.
PaginatedPDF::Block block(double height, QColor colour = Qt::gray)
{
    return {QSizeF(kLetter.printableWidth(), height), [height, colour](QPainter& painter) {
                painter.fillRect(QRectF(0, 0, kLetter.printableWidth(), height), colour);
            }};
}

} // namespace

class PaginatedPDFTest : public QObject
{
    Q_OBJECT

private slots:
    void flowPlacesBlocks_data();
    void flowPlacesBlocks();
    void flowRefusesWhatItCannotPlace();
    void tallBlockAndOneMoreMakeFourPages();
    void scaledPlan_data();
    void scaledPlan();
    void scaledPagesAreWritten();
    void pageTopsEndPagesBetweenPieces_data();
    void pageTopsEndPagesBetweenPieces();
    void viewPagesKeepEachEntryWholeOnOnePage();
    void aLabelTallerThanAPageGoesOnOverThePages();
    void viewsAreDrawnLight();
};

// A placement gives the block's index, its page, the y of its top on that page with the margin
// included, and whether the block runs over several pages. Flags missing from the keep list count
// as false.
void PaginatedPDFTest::flowPlacesBlocks_data()
{
    using P = PaginatedPDF::Placement;
    using Keeps = std::vector<bool>;
    QTest::addColumn<std::vector<double>>("heights");
    QTest::addColumn<Keeps>("keeps");
    QTest::addColumn<int>("pages");
    QTest::addColumn<std::vector<P>>("placements");
    // 400 + 320 fills the 720 points exactly and still fits; the second block starts at 36 + 400 =
    // 436.
    QTest::newRow("exactly one page shared")
        << std::vector<double>{400, 320} << Keeps{} << 1 << std::vector<P>{{0, 0, 36, false}, {1, 0, 436, false}};
    QTest::newRow("one point more starts a page")
        << std::vector<double>{400, 321} << Keeps{} << 2 << std::vector<P>{{0, 0, 36, false}, {1, 1, 36, false}};
    // The second page draws the same block again, shifted up by one page to 36 - 720 = -684, so
    // that its part from 720 down comes into view.
    QTest::newRow("tall block first, no empty page")
        << std::vector<double>{1000} << Keeps{} << 2 << std::vector<P>{{0, 0, 36, true}, {0, 1, 36 - kPrintable, true}};
    // A block taller than a page starts at the top of a new one, although 620 points are free
    // under the first block.
    QTest::newRow("tall block after content starts a page")
        << std::vector<double>{100, 800} << Keeps{} << 3
        << std::vector<P>{{0, 0, 36, false}, {1, 1, 36, true}, {1, 2, 36 - kPrintable, true}};
    // The tall block leaves half of its third page free, yet the 50 points after it go to a
    // fourth: nothing shares the page on which a tall block ends.
    QTest::newRow("two and a half pages, then one more block")
        << std::vector<double>{2.5 * kPrintable, 50} << Keeps{} << 4
        << std::vector<P>{
               {0, 0, 36, true}, {0, 1, 36 - kPrintable, true}, {0, 2, 36 - 2 * kPrintable, true}, {1, 3, 36, false}};
    // Empty blocks get no placement, but the others keep their index in the input, here 1 and 3.
    QTest::newRow("zero height takes no space")
        << std::vector<double>{0, 700, 0, 20} << Keeps{} << 1 << std::vector<P>{{1, 0, 36, false}, {3, 0, 736, false}};
    QTest::newRow("only empty blocks still make a page") << std::vector<double>{0} << Keeps{} << 1 << std::vector<P>{};
    // The heading would end at 650, but its text would end at 750, past the 720. Both move, so the
    // heading isn't left alone at the foot of the page.
    QTest::newRow("a heading goes to the page of its text")
        << std::vector<double>{600, 50, 100} << Keeps{false, true} << 2
        << std::vector<P>{{0, 0, 36, false}, {1, 1, 36, false}, {2, 1, 86, false}};
    QTest::newRow("a heading and its text that fit stay")
        << std::vector<double>{600, 50, 70} << Keeps{false, true} << 1
        << std::vector<P>{{0, 0, 36, false}, {1, 0, 636, false}, {2, 0, 686, false}};
    // Each heading is tied to the next, so the whole chain of 30 + 30 + 100 is measured together:
    // 600 + 160 is too much, and all three move.
    QTest::newRow("headings over headings go together")
        << std::vector<double>{600, 30, 30, 100} << Keeps{false, true, true} << 2
        << std::vector<P>{{0, 0, 36, false}, {1, 1, 36, false}, {2, 1, 66, false}, {3, 1, 96, false}};
    // The empty block between them takes no part, so the heading is tied to the block after it.
    QTest::newRow("a heading keeps with the text past an empty block")
        << std::vector<double>{600, 50, 0, 100} << Keeps{false, true, false} << 2
        << std::vector<P>{{0, 0, 36, false}, {1, 1, 36, false}, {3, 1, 86, false}};
    // Under a heading a tall block doesn't start a page of its own. It begins at 36 + 50 = 86,
    // shows 670 points there and its other 330 on the next page.
    QTest::newRow("a tall block goes on under its heading")
        << std::vector<double>{100, 50, 1000} << Keeps{false, true} << 3
        << std::vector<P>{{0, 0, 36, false}, {1, 1, 36, false}, {2, 1, 86, true}, {2, 2, 86 - kPrintable, true}};
    // 40 + 700 doesn't fit one page, but a heading already at the top gains nothing by moving; it
    // would only leave an empty page behind.
    QTest::newRow("a heading that opens a page stays there")
        << std::vector<double>{40, 700} << Keeps{true} << 2 << std::vector<P>{{0, 0, 36, false}, {1, 1, 36, false}};
    QTest::newRow("a last heading keeps with nothing") << std::vector<double>{700, 20} << Keeps{false, true} << 1
                                                       << std::vector<P>{{0, 0, 36, false}, {1, 0, 736, false}};
}

void PaginatedPDFTest::flowPlacesBlocks()
{
    QFETCH(std::vector<double>, heights);
    QFETCH(std::vector<bool>, keeps);
    QFETCH(int, pages);
    QFETCH(std::vector<PaginatedPDF::Placement>, placements);
    const auto plan = PaginatedPDF::flow(heights, kLetter, keeps);
    QVERIFY(plan);
    QCOMPARE(plan->pageCount, pages);
    QVERIFY(plan->placements == placements);

    std::vector<PaginatedPDF::Block> blocks;
    for (std::size_t index = 0; index < heights.size(); ++index) {
        blocks.push_back(block(heights[index]));
        // The list of flags may be shorter than the list of heights, so the index is checked
        // before it is read.
        blocks.back().keepWithNext = index < keeps.size() && keeps[index];
    }
    // Renders blocks of the planned heights, so that the plan and the written file have to agree
    // on the number of pages.
    const auto pdf = PaginatedPDF::render(blocks, kLetter);
    QVERIFY(pdf);
    QCOMPARE(pageCount(*pdf), pages);
}

void PaginatedPDFTest::flowRefusesWhatItCannotPlace()
{
    QVERIFY(!PaginatedPDF::flow({}, kLetter));
    // Margins of 50 on both sides use up the whole 100 points of height; in the next line it is
    // the width that is 0.
    QVERIFY(!PaginatedPDF::flow({100}, {100, 100, 50}));
    QVERIFY(!PaginatedPDF::flow({100}, {0, 792, 0}));
    QVERIFY(!PaginatedPDF::flow({std::numeric_limits<double>::infinity()}, kLetter));
    QVERIFY(!PaginatedPDF::flow({std::nan("")}, kLetter));
    // This height is finite, but it would need far more pages than an int can count.
    QVERIFY(!PaginatedPDF::flow({1e300}, kLetter));
    QVERIFY(!PaginatedPDF::render(std::vector<PaginatedPDF::Block>{}, kLetter));
}

void PaginatedPDFTest::tallBlockAndOneMoreMakeFourPages()
{
    // The first block covers 1800 points, two and a half pages, and the second starts a page of
    // its own: 3 + 1 = 4.
    const auto pdf =
        PaginatedPDF::render({block(2.5 * kPrintable, QColor(0x40, 0x80, 0xc0)), block(120, Qt::red)}, kLetter);
    QVERIFY(pdf);
    QVERIFY(pdf->startsWith("%PDF-"));
    QCOMPARE(pageCount(*pdf), 4);
    // The page box is the full sheet, margins included, not the printable area.
    QVERIFY(pdf->contains("/MediaBox [0 0 612.000000 792.000000]"));
}

// Content wider than the page is narrowed to its width first. If it is then a little too tall, it
// is shrunk onto one page, but not below the scale of 0.7 the test passes; beyond that it is
// sliced.
void PaginatedPDFTest::scaledPlan_data()
{
    QTest::addColumn<QSizeF>("content");
    QTest::addColumn<bool>("neverShrink");
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("pages");
    QTest::newRow("narrow content is not enlarged") << QSizeF(300, 500) << false << 1.0 << 1;
    // 540 / 1080 = 0.5 is below 0.7 and still used: the limit holds for shrinking to the height,
    // not for fitting the width.
    QTest::newRow("wide content is narrowed") << QSizeF(1080, 720) << false << 0.5 << 1;
    QTest::newRow("a little too tall is shrunk onto one page")
        << QSizeF(540, 1.2 * kPrintable) << false << 1 / 1.2 << 1;
    // Shrunk to fit, this height measures 1.0000000000000002 pages.
    QTest::newRow("shrunk onto one page despite rounding")
        << QSizeF(540, 1027.825033354187) << false << kPrintable / 1027.825033354187 << 1;
    // One page would need a scale of 0.5, under the limit of 0.7, so the content keeps its size
    // and takes two pages.
    QTest::newRow("twice as tall is sliced") << QSizeF(540, 2 * kPrintable) << false << 1.0 << 2;
    // At 1.2 pages a scale of 0.83 would do, but shrinking to the height is ruled out here, so the
    // same content as above is sliced.
    QTest::newRow("never shrink slices") << QSizeF(540, 1.2 * kPrintable) << true << 1.0 << 2;
}

void PaginatedPDFTest::scaledPlan()
{
    QFETCH(QSizeF, content);
    QFETCH(bool, neverShrink);
    QFETCH(double, scale);
    QFETCH(int, pages);
    const auto plan = PaginatedPDF::scaledPlan(content, kLetter, 0.7, neverShrink);
    QVERIFY(plan);
    QCOMPARE(plan->scale, scale);
    QCOMPARE(plan->pageCount, pages);
}

void PaginatedPDFTest::scaledPagesAreWritten()
{
    const auto draw = [](QPainter& painter) {
        painter.fillRect(QRectF(0, 0, 540, 2 * kPrintable), Qt::blue);
    };
    const auto pdf = PaginatedPDF::writeScaledPages(draw, QSizeF(540, 2 * kPrintable), kLetter, 0.7, false);
    QVERIFY(pdf);
    QCOMPARE(pageCount(*pdf), 2);
    // Width and height change places, which leaves 720 × 540 points to print on; the content of
    // 540 × 500 fits without scaling.
    const PaginatedPDF::Geometry landscape{792, 612, 36};
    const auto wide = PaginatedPDF::writeScaledPages(draw, QSizeF(540, 500), landscape, 0.7, false);
    QVERIFY(wide);
    QVERIFY(wide->contains("/MediaBox [0 0 792.000000 612.000000]"));

    QVERIFY(!PaginatedPDF::writeScaledPages(draw, QSizeF(0, 100), kLetter, 0.7, false));
    QVERIFY(!PaginatedPDF::writeScaledPages(draw, QSizeF(100, 0), kLetter, 0.7, false));
    // Margins of 36 on a sheet of 72 leave no room to print on, which is refused just like content
    // of no size or of infinite height.
    QVERIFY(!PaginatedPDF::writeScaledPages(draw, QSizeF(100, 100), {72, 72, 36}, 0.7, false));
    QVERIFY(!PaginatedPDF::writeScaledPages(draw, QSizeF(100, std::numeric_limits<double>::infinity()), kLetter, 0.7,
                                            false));
}

// The expected tops are where each page begins in the content. A page ends at a piece's edge that
// no other piece crosses, the lowest one within its 720 points.
void PaginatedPDFTest::pageTopsEndPagesBetweenPieces_data()
{
    using S = PaginatedPDF::Span;
    QTest::addColumn<double>("height");
    QTest::addColumn<std::vector<S>>("pieces");
    QTest::addColumn<std::vector<double>>("tops");
    QTest::newRow("one page holds it all") << 720.0 << std::vector<S>{{0, 300}, {300, 720}} << std::vector{0.0};
    // The first page could reach 720, but that cuts the piece from 700 to 730, so it ends at 700.
    // The next could reach 1420 and ends at 1300, the lowest edge before that.
    QTest::newRow("a page ends at the lowest edge it holds")
        << 1500.0 << std::vector<S>{{0, 300}, {300, 700}, {700, 730}, {730, 1300}, {1300, 1500}}
        << std::vector{0.0, 700.0, 1300.0};
    // The edge at 700 lies inside the piece from 600 to 900, so the page ends at 250 instead. From
    // there 970 is in reach, and the edge at 900 is free.
    QTest::newRow("an edge inside another piece is no end")
        << 1000.0 << std::vector<S>{{0, 250}, {250, 700}, {600, 900}, {900, 1000}} << std::vector{0.0, 250.0, 900.0};
    // The edge at 400 is crossed by the second piece and the one at 800 is out of reach, so the
    // page is cut at the full 720.
    QTest::newRow("with no edge to end at, the room ends it")
        << 1000.0 << std::vector<S>{{0, 400}, {350, 800}, {800, 1000}} << std::vector{0.0, 720.0};
    QTest::newRow("no pieces: pages of the whole room")
        << 1500.0 << std::vector<S>{} << std::vector{0.0, 720.0, 1440.0};
}

void PaginatedPDFTest::pageTopsEndPagesBetweenPieces()
{
    QFETCH(double, height);
    QFETCH(std::vector<PaginatedPDF::Span>, pieces);
    QFETCH(std::vector<double>, tops);
    const auto planned = PaginatedPDF::pageTops(height, kPrintable, pieces);
    QVERIFY(planned);
    QCOMPARE(*planned, tops);
    QVERIFY(!PaginatedPDF::pageTops(height, 0, pieces));
    QVERIFY(!PaginatedPDF::pageTops(std::numeric_limits<double>::infinity(), kPrintable, pieces));
}

// A view of entries of two lines each, over several pages, read back as a reader sees it: each word
// once, inside the printable area and drawn, and each entry's lines on one page.
void PaginatedPDFTest::viewPagesKeepEachEntryWholeOnOnePage()
{
    constexpr int entryCount = 70;
    QWidget view;
    view.setFixedWidth(400);
    auto* column = new QVBoxLayout(&view);
    column->setSpacing(9);
    for (int entry = 0; entry < entryCount; ++entry) {
        auto* lines = new QVBoxLayout;
        lines->setSpacing(1);
        lines->addWidget(new QLabel(u"Entry %1"_s.arg(entry), &view));
        lines->addWidget(new QLabel(u"Detail %1"_s.arg(entry), &view));
        column->addLayout(lines);
    }
    const auto pdf = PaginatedPDF::writeViewPages(view, kLetter, 0.7);
    QVERIFY(pdf);
    const auto pages = test::readPdfPages(*pdf);
    QVERIFY2(pages, "pdftotext and pdftoppm (poppler-utils) read the PDF");
    QVERIFY(pages->size() >= 2);
    std::map<QString, std::vector<std::size_t>> pagesOf;
    for (std::size_t number = 0; number < pages->size(); ++number) {
        const test::PdfPage& page = (*pages)[number];
        const QRectF printable = page.printable(kLetter.margin);
        // An entry's line is read back as two words, "Entry" and its number, so the words are
        // taken in pairs and their boxes joined.
        for (std::size_t index = 0; index + 1 < page.words.size(); index += 2) {
            const QRectF box = page.words[index].box.united(page.words[index + 1].box);
            QVERIFY2(printable.contains(box) && page.inked(box), qPrintable(page.words[index].text));
            // Pages are collected in a list, not a single value, so a line drawn twice shows up as
            // two entries.
            pagesOf[page.words[index].text + u' ' + page.words[index + 1].text].push_back(number);
        }
    }
    for (int entry = 0; entry < entryCount; ++entry) {
        const auto name = pagesOf[u"Entry %1"_s.arg(entry)];
        const auto detail = pagesOf[u"Detail %1"_s.arg(entry)];
        // A line missing from the PDF gives an empty list here, so the sizes have to be checked
        // before front() is called below.
        QCOMPARE(name.size(), std::size_t{1});
        QCOMPARE(detail.size(), std::size_t{1});
        QCOMPARE(detail.front(), name.front());
    }
}

// A cell's name of many words, as the store may give one, below a picture and above more rows: read
// back, every word of it is there once, in order, inside the printable area, and no page is blank.
void PaginatedPDFTest::aLabelTallerThanAPageGoesOnOverThePages()
{
    // Enough words that the one label, wrapped in a view 400 wide, can't fit on a single page and
    // has to be cut between its lines.
    constexpr int wordCount = 1500;
    QStringList words;
    for (int word = 1; word <= wordCount; ++word) {
        words << u"w%1"_s.arg(word);
    }
    QWidget view;
    view.setFixedWidth(400);
    auto* column = new QVBoxLayout(&view);
    column->addWidget(new QLabel(u"Heading"_s, &view));
    auto* cell = new QWidget(&view);
    auto* stack = new QVBoxLayout(cell);
    auto* picture = new QWidget(cell);
    picture->setFixedSize(56, 56);
    stack->addWidget(picture, 0, Qt::AlignHCenter);
    auto* name = new QLabel(words.join(u' '), cell);
    name->setWordWrap(true);
    name->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    stack->addWidget(name);
    column->addWidget(cell);
    column->addWidget(new QLabel(u"Footer"_s, &view));

    const auto pdf = PaginatedPDF::writeViewPages(view, kLetter, 0.7);
    QVERIFY(pdf);
    const auto pages = test::readPdfPages(*pdf);
    QVERIFY2(pages, "pdftotext and pdftoppm (poppler-utils) read the PDF");
    QVERIFY(pages->size() >= 3);
    QStringList read;
    for (std::size_t number = 0; number < pages->size(); ++number) {
        const test::PdfPage& page = (*pages)[number];
        QVERIFY2(!page.words.empty(), qPrintable(u"page %1 is blank"_s.arg(number + 1)));
        for (const test::PdfWord& word : page.words) {
            QVERIFY2(page.printable(kLetter.margin).contains(word.box) && page.inked(word.box), qPrintable(word.text));
            read << word.text;
        }
    }
    // Comparing the whole list in order catches a word lost at a page break, one repeated on both
    // pages and one out of place.
    QCOMPARE(read, QStringList{u"Heading"_s} + words + QStringList{u"Footer"_s});
}

void PaginatedPDFTest::viewsAreDrawnLight()
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    dark.setColor(QPalette::WindowText, Qt::white);
    // Set for the whole application before the widgets are made, so they start out dark and the
    // light colours found below must come from rendering.
    QApplication::setPalette(dark);

    QWidget heading;
    auto* layout = new QVBoxLayout(&heading);
    auto* title = new QLabel(u"Price history"_s, &heading);
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    title->setFont(big);
    layout->addWidget(title);
    auto* text = new QLabel(u"Recorded prices of one app in the United States storefront, newest last."_s, &heading);
    text->setWordWrap(true);
    layout->addWidget(text);

    const Date now = Date::fromUnixTime(1765584000);
    PriceHistoryChart chart({{now.addingSeconds(-40 * 86400), 9.99},
                             {now.addingSeconds(-25 * 86400), 4.99},
                             {now.addingSeconds(-10 * 86400), 7.99}},
                            std::string("USD"));
    // The chart's clock is fixed as well, so its span of time doesn't depend on the day the test
    // runs.
    chart.setClock([now] { return now; });

    const auto pdf = PaginatedPDF::render({&heading, &chart}, kLetter);
    QVERIFY(pdf);
    QCOMPARE(pageCount(*pdf), 1);
    // Rendering sets the widget to the printable width, 612 - 2 × 36 = 540, and leaves it with
    // that size and the light palette afterwards.
    QCOMPARE(heading.width(), 540);
    QCOMPARE(heading.palette().color(QPalette::Window), QColor(Qt::white));
    QCOMPARE(chart.palette().color(QPalette::WindowText), QColor(Qt::black));
    test::keepDocument(*pdf, u"report-page.pdf"_s);
    // A default palette drops the dark one set above, which would otherwise stay in force for the
    // whole process.
    QApplication::setPalette(QPalette());
}

KORVANE_QTEST_MAIN(PaginatedPDFTest)
#include "PaginatedPDFTest.moc"
