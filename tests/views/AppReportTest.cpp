#include "app/ImageLoader.h"
#include "components/FileExporter.h"
#include "models/AppReview.h"
#include "models/UserLocale.h"
#include "platform/SettingsKeys.h"
#include "services/ArtworkFetcher.h"
#include "support/AppRecord.h"
#include "support/AppStateRig.h"
#include "support/FlagsPicture.h"
#include "support/LocaleGuard.h"
#include "support/MenuActions.h"
#include "support/PdfPages.h"
#include "support/QtTestMain.h"
#include "support/ReportFixtures.h"
#include "support/Screenshots.h"
#include "views/detail/AppDetailState.h"
#include "views/detail/DetailReportActions.h"
#include "views/detail/sections/AppLinksBlock.h"
#include "views/detail/sections/PlatformInfoBlock.h"
#include "views/menus/PrintReportCommand.h"
#include "views/reports/AppReportPage.h"
#include "views/reports/AppReportPdf.h"
#include "views/reports/AppReportPrinter.h"
#include "views/reports/PrintReportAction.h"
#include "views/reports/ReportBlockView.h"

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>

using namespace korvane;
using namespace Qt::StringLiterals;
using Kind = ReportPageBlock::Kind;
using AppReportExporter::Format;

namespace {

// Reduces a page to the sequence of its block kinds, so one comparison covers both the order and
// the number of blocks; the texts are checked separately.
std::vector<Kind> kindsOf(const std::vector<ReportPageBlock>& blocks)
{
    std::vector<Kind> kinds;
    for (const auto& block : blocks) {
        kinds.push_back(block.kind);
    }
    return kinds;
}

// Keeps the order of the page, so index n is the nth block of that kind on the whole page. Rows of
// two tables therefore run on in one list: after four purchase rows, index 4 is the first row of
// the price table.
std::vector<ReportPageBlock> blocksOfKind(const std::vector<ReportPageBlock>& blocks, Kind kind)
{
    std::vector<ReportPageBlock> found;
    for (const auto& block : blocks) {
        if (block.kind == kind) {
            found.push_back(block);
        }
    }
    return found;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // A file that can't be opened reads as empty, just as an empty file does. Callers notice it
    // when they look for content, such as the "%PDF" at the start.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// The MediaBox of every page of a PDF written by Qt, in points.
std::vector<QSizeF> pageSizes(const QByteArray& pdf)
{
    // Captures width and height of a box whose origin is 0 0, so "/MediaBox [0 0 612 792]" gives
    // 612 by 792. The pattern is static, so it is compiled on the first call and reused by later
    // ones.
    static const QRegularExpression box(uR"(/MediaBox \[\s*0\s+0\s+([\d.]+)\s+([\d.]+)\s*\])"_s);
    std::vector<QSizeF> sizes;
    // Latin-1 turns each byte into one character, so the binary streams of the PDF can't upset the
    // decoding of the text around them.
    auto matches = box.globalMatch(QString::fromLatin1(pdf));
    while (matches.hasNext()) {
        const auto match = matches.next();
        sizes.emplace_back(match.captured(1).toDouble(), match.captured(2).toDouble());
    }
    return sizes;
}

/// The box around every inked pixel of the first page, drawn at 72 dots per inch (one pixel a point).
struct Ink
{
    // The size of the drawn picture in whole pixels, which at this resolution is the page size in
    // points, rounded.
    QSize page;
    // Stays a null rectangle on a blank page. Its left edge is then 0, so a check for a left
    // margin fails rather than passing on an empty page.
    QRect box;
};

// Draws the page with pdftoppm and scans the gray picture for dark pixels. It gives no value if
// the tool is absent, runs too long, fails or prints something other than the expected picture;
// the tests treat that as a failure and do not skip.
std::optional<Ink> firstPageInk(const QString& pdfPath)
{
    const QString pdftoppm = QStandardPaths::findExecutable(u"pdftoppm"_s);
    if (pdftoppm.isEmpty()) {
        return std::nullopt;
    }
    QProcess process;
    // No output name is given, so the tool writes the picture to its standard output and no
    // temporary file is needed. The options limit it to page 1.
    process.start(pdftoppm, {u"-r"_s, u"72"_s, u"-gray"_s, u"-f"_s, u"1"_s, u"-l"_s, u"1"_s, pdfPath});
    // A process that could not be started also ends up here, as waitForFinished() then returns
    // false. The wait is limited to 30 seconds so that a hanging tool can't hang the test run.
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        return std::nullopt;
    }
    const QByteArray pgm = process.readAllStandardOutput();
    // The header ends with exactly one whitespace byte, and the samples follow at once. Matching
    // more than one here could swallow a first pixel whose value happens to be that of a space or
    // a line feed.
    static const QRegularExpression header(uR"(^P5\s+(\d+)\s+(\d+)\s+255\s)"_s);
    // The header is far shorter than 64 bytes, so the picture data need not be converted to text.
    const auto match = header.match(QString::fromLatin1(pgm.left(64)));
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const int width = match.captured(1).toInt();
    const int height = match.captured(2).toInt();
    // One character is one byte here, so the length of the match is the offset of the first
    // sample. For "P5", "612 792" and "255", each with its line end, that is 3 + 8 + 4 = 15, and
    // pixel (x, y) lies at 15 + y * 612 + x.
    const qsizetype start = match.capturedLength(0);
    QRect box;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Without the cast a signed char would make white, 255, read as -1 and count as ink.
            // Values from 235 up pass as paper, so very light shades do not widen the box.
            if (static_cast<unsigned char>(pgm.at(start + qsizetype(y) * width + x)) < 235) {
                // Uniting a null rectangle with another gives the other one, so the first dark
                // pixel starts the box without a special case.
                box = box.united(QRect(x, y, 1, 1));
            }
        }
    }
    return Ink{QSize(width, height), box};
}

// Takes the full fixture and swaps its description for sixty paragraphs parted by blank lines, so
// the report runs over several pages while its other sections stay as they were.
AppReportExporter::Input longReportInput()
{
    AppReportExporter::Input input = test::fullReportInput();
    std::string description;
    for (int paragraph = 0; paragraph < 60; ++paragraph) {
        description += "Paragraph " + std::to_string(paragraph) +
                       " of a long description that wraps over more than one line of the page, again and again.\n\n";
    }
    input.app.description = description;
    return input;
}

/// The words a browser shows of a web page report: the text of its body, tags and line breaks read
/// as spaces.
QStringList webPageWords(const QByteArray& page)
{
    QString text = QString::fromUtf8(page);
    // The match is greedy and spans lines, so it takes away the head with its title and style
    // sheet, whose words a browser does not show in the page. The body tag has to be written
    // without attributes for this to match.
    text.remove(QRegularExpression(u"^.*<body>"_s, QRegularExpression::DotMatchesEverythingOption));
    // A tag becomes a space rather than nothing, as otherwise the texts of neighbouring cells
    // would run together: "Item" and "Price" would read as "ItemPrice".
    text.replace(QRegularExpression(u"<[^>]*>"_s), u" "_s);
    // The ampersand is restored last. Done first, "&amp;lt;" would turn into "&lt;" and then into
    // "<", though the reader sees "&lt;".
    text.replace(u"&lt;"_s, u"<"_s).replace(u"&gt;"_s, u">"_s).replace(u"&amp;"_s, u"&"_s);
    // The narrow space of a time ("3:26 AM") is a space to a reader.
    return text.normalized(QString::NormalizationForm_KC).split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts);
}

/// The words of a report cut where its headings begin, each looked for after the one before: first
/// the words before the first heading, then each heading's part. A heading not found has no part.
std::vector<QStringList> reportParts(const QStringList& words, const QStringList& headings)
{
    // Holds the word index at which each heading begins, or -1 for a heading that was not found.
    // With the words "Notes Overview Rating 5 Reviews Good" and the headings Overview, Description
    // and Reviews it becomes 1, -1, 4.
    std::vector<qsizetype> starts;
    qsizetype from = 0;
    for (const QString& heading : headings) {
        // A heading of several words has to match as a run of neighbouring words, so "Version
        // History" isn't found at a lone "Version".
        const QStringList wanted = heading.split(u' ');
        qsizetype found = -1;
        // The first match from the current position wins. A section text that holds the words of
        // the next heading would be cut there, so the texts fed to this helper have to avoid them.
        for (qsizetype at = from; found < 0 && at + wanted.size() <= words.size(); ++at) {
            found = words.mid(at, wanted.size()) == wanted ? at : -1;
        }
        starts.push_back(found);
        // A missing heading leaves the position where it was, so the headings after it are still
        // looked for in all the remaining words.
        from = found < 0 ? from : found + wanted.size();
    }
    // A part ends at the next heading that was found, skipping the missing ones, or at the end of
    // the words. In the example the part of Overview starts at 1 and ends at 4, across the missing
    // Description.
    const auto endOf = [&](std::size_t part) {
        for (std::size_t next = part + 1; next < starts.size(); ++next) {
            if (starts[next] >= 0) {
                return starts[next];
            }
        }
        return words.size();
    };
    const auto first = std::find_if(starts.begin(), starts.end(), [](qsizetype start) { return start >= 0; });
    // The result has one element more than there are headings, since the words before the first
    // found heading come first. If no heading was found, that element holds all the words.
    std::vector<QStringList> parts{words.mid(0, first == starts.end() ? words.size() : *first)};
    for (std::size_t part = 0; part < starts.size(); ++part) {
        parts.push_back(starts[part] < 0 ? QStringList() : words.mid(starts[part], endOf(part) - starts[part]));
    }
    return parts;
}

/// The words of `words` not matched by one of `others`, each as often as it is left over.
QStringList leftOver(QStringList words, const QStringList& others)
{
    for (const QString& word : others) {
        // removeOne() takes away a single occurrence, so repeated words are counted: "a a b" less
        // "a c" leaves "a b". The order of the words plays no part in the result.
        words.removeOne(word);
    }
    return words;
}

/// The name of the purchase numbered `index`: `pattern` with its '#' replaced by the number.
std::string purchaseName(std::string pattern, int index)
{
    // The pattern has to hold a '#': without one, find() gives npos and replace() throws. It is
    // the first '#' that gives way, so "Sticker Pack #" with 3 becomes "Sticker Pack 3".
    return pattern.replace(pattern.find('#'), 1, std::to_string(index));
}

/// An app as a busy store page shows it: a description of long paragraphs, and a list of each kind.
AppEnrichment busyEnrichment(int purchases, int versions, int reviews,
                             const std::string& purchaseNames = "Sticker Pack #")
{
    AppEnrichment enrichment;
    for (int index = 1; index <= purchases; ++index) {
        InAppPurchase purchase;
        purchase.name = purchaseName(purchaseNames, index);
        // The formatted price and the number beside it have to tell the same amount, as in "$3.99"
        // and 3.99. The formatted one also differs from purchase to purchase, which lets a test
        // find the price that belongs to a name.
        purchase.priceFormatted = "$" + std::to_string(index) + ".99";
        purchase.price = index + 0.99;
        purchase.currencyCode = "USD";
        // Purchases 3, 6, 9 and so on are monthly subscriptions and the rest are not, so a list of
        // three or more shows both kinds of billing.
        purchase.isSubscription = index % 3 == 0;
        if (purchase.isSubscription) {
            purchase.recurringPeriod = "P1M";
        }
        enrichment.inAppPurchases.push_back(purchase);
    }
    // Counts down so that the newest version comes first. Each is 864000 seconds, or ten days,
    // later than the one before it: version 2.6 falls sixty days after November 14, 2023, on
    // January 13, 2024.
    for (int index = versions; index >= 1; --index) {
        enrichment.versions.push_back({"2." + std::to_string(index), Date::fromUnixTime(1700000000 + index * 864000.0),
                                       "Release " + std::to_string(index) + " fixes the sync.\nFaster start."});
    }
    for (int index = 1; index <= reviews; ++index) {
        const std::string number = std::to_string(index);
        // The rating runs through 2, 3, 4, 5, 1 and starts over, so review 2 has three stars. The
        // number in the title, the body and the name tells which review a stray word came from.
        AppReview review = test::review("Verdict " + number,
                                        "Review " + number +
                                            " says the app keeps every note in order and syncs them fast, "
                                            "though the widget could show more.",
                                        1 + index % 5, "writer" + number);
        // Every second review carries an answer of the developer, so a list mixes reviews with and
        // without one.
        if (index % 2 == 0) {
            review.developerResponse = "Thanks, writer" + number + ".";
        }
        enrichment.reviews.push_back(review);
    }
    return enrichment;
}

// Makes paragraphs that each wrap over many lines. The numbered first and last words are unique,
// so when a page break loses or repeats an edge of a paragraph, the word in question tells which
// one.
std::string longParagraphs(int count)
{
    std::string description;
    for (int paragraph = 1; paragraph <= count; ++paragraph) {
        const std::string number = std::to_string(paragraph);
        description += "Start" + number + " ";
        for (int sentence = 0; sentence < 9; ++sentence) {
            description += "Each sentence of this paragraph runs long enough to wrap over the width of the page. ";
        }
        description += "End" + number + "\n\n";
    }
    return description;
}

/// Writes the report of the page's app through the share menu's entry a user presses: "PDF (.pdf)" saves
/// it as `path`, "Print…" prints it to that file.
void shareReport(const AppDetailState& state, ImageLoader& images, const QString& entry, const QString& path)
{
    QWidget page;
    DetailReportActions report(page, state, images);
    // Both dialogs are answered up front, so the same function serves the save entry and the print
    // entry and no window waits for a user. The path is captured by reference, which holds as the
    // actions object ends with this call.
    report.setSaveDialog([&path](QWidget*, const QString&, Format) { return path; });
    // Takes the place of the print dialog: it sends the job to a PDF file and returns true, as if
    // the user had pressed Print.
    report.setPrintDialog([&path](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        return true;
    });
    QMenu menu;
    report.addMenuItems(menu);
    // The action's handler runs within trigger(), so callers read the file as soon as this
    // function returns.
    test::actionNamed(menu, entry)->trigger();
}

/// The words of the page's last line, left to right.
QString lastLineOf(const test::PdfPage& page)
{
    // Coordinates grow downwards, so the word with the greatest top lies lowest. A page without
    // words gives an empty string, which is not one of the heading lines it is compared with.
    const auto lowest = std::max_element(
        page.words.begin(), page.words.end(),
        [](const test::PdfWord& one, const test::PdfWord& other) { return one.box.top() < other.box.top(); });
    if (lowest == page.words.end()) {
        return {};
    }
    const double top = lowest->box.top();
    std::vector<test::PdfWord> line;
    // Words of one line can differ slightly in their tops, for instance with another font or
    // weight, so tops less than 2 points apart count as the same line.
    std::copy_if(page.words.begin(), page.words.end(), std::back_inserter(line),
                 [top](const test::PdfWord& word) { return std::abs(word.box.top() - top) < 2; });
    // Sorted by the left edge, since the order in which the words were read need not be the order
    // in which they stand on the line.
    std::sort(line.begin(), line.end(),
              [](const test::PdfWord& one, const test::PdfWord& other) { return one.box.left() < other.box.left(); });
    QStringList words;
    for (const test::PdfWord& word : line) {
        words << word.text;
    }
    return words.join(u' ');
}

/// The lines of a report that head what follows them: the section titles, the tables' header rows, each
/// version's line and each review's title line.
QStringList headingLines(const AppEnrichment& enrichment)
{
    // Each entry has to be spelled as lastLineOf() joins a line, with single spaces between the
    // words. The header row of the purchase table is therefore "Item Price Billing Per year", the
    // texts of its four columns in a row.
    QStringList lines{u"Overview"_s,      u"Description"_s, u"In-App Purchases"_s, u"Item Price Billing Per year"_s,
                      u"Price History"_s, u"Date Price"_s,  u"Version History"_s,  u"Reviews"_s};
    for (const VersionEntry& version : enrichment.versions) {
        // Builds the date with the same locale helper the app offers, so the line follows the
        // locale that the test class sets.
        lines << QString::fromStdString(version.version + " \u2014 " +
                                        UserLocale::abbreviatedDate(version.releaseDate));
    }
    for (const AppReview& review : enrichment.reviews) {
        lines << QString::fromStdString(AppReview::stars(review.rating) + " " + review.title);
    }
    return lines;
}

/// A description of one paragraph of `count` short lines.
std::string descriptionLines(int count)
{
    std::string description;
    for (int line = 1; line <= count; ++line) {
        // A single line feed does not start a new paragraph, so the lines stay one block of text,
        // and each further line pushes what follows down by one line height. There is no line feed
        // after the last line.
        description += (line > 1 ? "\n" : "") + std::string("Line ") + std::to_string(line) + " of the description.";
    }
    return description;
}
} // namespace

// Qt Test calls the private slots in the order they are declared, and a slot ending in _data fills
// the rows for the test of the same name. The locale guard is the first member, so it is in force
// before the rig is built and is destroyed after it; the dates and times in the expected texts
// depend on it.
class AppReportTest : public QObject
{
    Q_OBJECT

    test::LocaleGuard m_locale{"en_US.UTF-8", "UTC"};
    // Shared by the tests and reset between them. Tests reach the state through this member each
    // time instead of keeping it from one test to the next.
    test::AppStateRig m_app;
    /// Holds no picture: the reports draw the placeholder icon.
    ImageLoader m_images{std::make_shared<ArtworkFetcher>()};

    /// The pages of the report of a US page of the app, written at `path` through the share menu's entry.
    std::optional<std::vector<test::PdfPage>> sharedReportPages(const ITunesApp& app, const AppEnrichment& enrichment,
                                                                const QString& entry, const QString& path)
    {
        // The enrichment has to be set before the menu entry is triggered: purchases, versions and
        // reviews reach the report through it.
        AppDetailState state(app, std::string("us"), Platform::mac, *m_app.state);
        state.setEnrichment(enrichment);
        shareReport(state, m_images, entry, path);
        // The copy is named after the test and its data row, so the rows don't overwrite each
        // other. Both names are put in by one arg() call, so a percent sign within the first can't
        // be taken for a placeholder of the second.
        test::keepDocument(readAll(path), u"%1 %2.pdf"_s.arg(QString::fromLatin1(QTest::currentTestFunction()),
                                                             QString::fromUtf8(QTest::currentDataTag())));
        return test::readPdfPages(path);
    }

    /// The storefronts' flags as the window draws them before any document is written.
    QImage m_flags;

private slots:

    // Qt Test runs this before the first test, even when a single test is chosen on the command
    // line, so the picture to compare with exists in such a run too.
    void initTestCase() { m_flags = test::storefrontFlagsPicture(u"flags before"_s); }

    // Runs before each test and each data row. The country is chosen after the reset, so the reset
    // can't undo the choice.
    void init()
    {
        m_app.reset();
        m_app.state->setCountry("us");
    }

    void printablePageListsEverySectionInOrder()
    {
        // The time of the export is fixed, so the footer has a text that can be compared.
        const auto blocks = AppReportExporter::pdfPage(test::fullReportInput(), test::kReportExportedAt);
        std::vector<Kind> expected = {Kind::header, Kind::sectionHeading};
        // One row for each fact the full fixture gives the first section. A new fact in the
        // fixture or in the exporter changes this count and shifts everything after it.
        expected.insert(expected.end(), 14, Kind::overviewRow);
        expected.insert(expected.end(), {Kind::sectionHeading, Kind::paragraph, Kind::paragraph});
        expected.insert(expected.end(), {Kind::sectionHeading, Kind::tableHeader, Kind::tableRow, Kind::tableRow,
                                         Kind::tableRow, Kind::tableRow});
        expected.insert(expected.end(),
                        {Kind::sectionHeading, Kind::tableHeader, Kind::tableRow, Kind::tableRow, Kind::tableRow});
        expected.insert(expected.end(), {Kind::sectionHeading, Kind::version, Kind::version, Kind::version});
        expected.insert(expected.end(), {Kind::sectionHeading, Kind::review, Kind::review, Kind::footer});
        QVERIFY(kindsOf(blocks) == expected);

        // The header holds the name, the developer and one line of price, devices and storefront.
        // The characters & < > stand unescaped, as these blocks are drawn as plain text and not
        // read as markup.
        QCOMPARE(blocks[0].texts, (std::vector<QString>{u"R&D <Pro>"_s, u"Pixel & Co"_s,
                                                        u"$4.99 \u00B7 Mac \u00B7 iPad \u00B7 US storefront"_s}));
        std::vector<QString> headings;
        for (const auto& block : blocksOfKind(blocks, Kind::sectionHeading)) {
            headings.push_back(block.texts.at(0));
        }
        QCOMPARE(headings, (std::vector<QString>{u"Overview"_s, u"Description"_s, u"In-App Purchases"_s,
                                                 u"Price History"_s, u"Version History"_s, u"Reviews"_s}));
        const auto overview = blocksOfKind(blocks, Kind::overviewRow);
        // In this section the tint starts with the first row, so rows 0 and 2 have it and row 1
        // does not. The tables start the other way round, with an untinted row under their header.
        QCOMPARE(overview[0].texts, (std::vector<QString>{u"Rating"_s, u"4.7 out of 5 (12,345 ratings)"_s}));
        QVERIFY(overview[0].tinted && !overview[1].tinted && overview[2].tinted);

        const auto paragraphs = blocksOfKind(blocks, Kind::paragraph);
        // A single line feed stays within the paragraph, and a '#' at the start of a line is plain
        // text, not a heading. The blank line in the description is what makes the second block.
        QCOMPARE(paragraphs[0].texts.at(0), u"Paint & draw <fast>.\n# Not a heading"_s);
        QCOMPARE(paragraphs[1].texts.at(0), u"Second paragraph."_s);

        const auto headers = blocksOfKind(blocks, Kind::tableHeader);
        QCOMPARE(headers[0].texts, (std::vector<QString>{u"Item"_s, u"Price"_s, u"Billing"_s, u"Per year"_s}));
        // The four columns take 500 points. With 8 points for the row and 8 for each column they
        // fill the 540 points of a US Letter page between its margins.
        QCOMPARE(headers[0].columnWidths, (std::vector<double>{220, 90, 100, 90}));
        QCOMPARE(headers[1].columnWidths, (std::vector<double>{200, 120}));
        QVERIFY(!headers[0].tinted);
        // The rows of both tables come in one list: 0 to 3 are purchases and 4 to 6 are prices.
        const auto rows = blocksOfKind(blocks, Kind::tableRow);
        // The yearly cost is derived from the monthly one: 12 times 2.99 is 35.88. The '|' in the
        // name stays as it is.
        QCOMPARE(rows[0].texts,
                 (std::vector<QString>{u"Pro | Monthly"_s, u"$2.99"_s, u"per month"_s, u"$35.88/year"_s}));
        QCOMPARE(rows[1].texts.at(3), u"\u2014"_s);
        QCOMPARE(rows[2].texts.at(2), u"sometimes"_s);
        // A dash fills a cell for which there is no value. A one-time purchase has no yearly cost,
        // and this one has no price either.
        QCOMPARE(rows[3].texts,
                 (std::vector<QString>{u"Brush Pack & Extras"_s, u"\u2014"_s, u"one-time"_s, u"\u2014"_s}));
        QVERIFY(!rows[0].tinted && rows[1].tinted && !rows[2].tinted && rows[3].tinted);
        // The price table starts its own tinting again.
        QCOMPARE(rows[4].texts, (std::vector<QString>{u"Jan 2, 2024, 9:00\u202FAM"_s, u"Free"_s}));
        // Prices are written with grouped thousands and two decimals.
        QCOMPARE(rows[6].texts.at(1), u"1,234.57"_s);
        QVERIFY(!rows[4].tinted && rows[5].tinted);

        const auto versions = blocksOfKind(blocks, Kind::version);
        // The first text is the line with the version and its date, the second its notes. A
        // version without notes has just the one text, so readers of this block must check how
        // many there are.
        QCOMPARE(versions[0].texts, (std::vector<QString>{u"3.2 \u2014 Dec 5, 2024"_s,
                                                          u"Faster exports.\nFixed <canvas> crash & more."_s}));
        QCOMPARE(versions[1].texts, (std::vector<QString>{u"3.1 \u2014 Jun 1, 2024"_s}));
        const auto reviews = blocksOfKind(blocks, Kind::review);
        // The order is stars, title, body and author. The asterisks in the body are printed as
        // typed.
        QCOMPARE(reviews[0].texts, (std::vector<QString>{u"\u2605\u2605\u2605\u2605\u2606"_s, u"Great & fast"_s,
                                                         u"Works **well**.\nSecond line."_s, u"\u2014 sam <pixel>"_s}));
        QCOMPARE(blocks.back().texts.at(0), u"Exported from Korvane on Jan 5, 2025, 3:04\u202FPM."_s);
    }

    void printablePageOfABareAppHoldsOnlyItsFrame()
    {
        auto input = test::bareReportInput();
        // One recorded price is no history, so the expected page has no table. The test of long
        // lists gives two prices and does get one.
        input.priceHistory = {{Date::fromUnixTime(0), 3}};
        const auto blocks = AppReportExporter::pdfPage(input, test::kReportExportedAt);
        QVERIFY(kindsOf(blocks) ==
                (std::vector<Kind>{Kind::header, Kind::sectionHeading, Kind::overviewRow, Kind::footer}));
        // Without a developer the header has two texts rather than an empty second one, so the
        // position of the last line depends on what the app record holds.
        QCOMPARE(blocks[0].texts,
                 (std::vector<QString>{u"Bare"_s, u"Free \u00B7 iPhone / iPad \u00B7 DE storefront"_s}));
        QVERIFY(!blocks[0].artworkUrl);
        // The footer tells when the page was made, not anything of the input.
        const auto later = AppReportExporter::pdfPage(input, Date::fromUnixTime(0));
        QCOMPARE(later.back().texts.at(0), u"Exported from Korvane on Jan 1, 1970, 12:00\u202FAM."_s);
    }

    // A store text far longer than any real one is cut where a reader stops, with "…": the page is laid
    // out from what it shows, not from a name or a review of a hundred kilobytes.
    void printablePageCutsAStoreTextFarLongerThanAnyReal()
    {
        auto input = test::bareReportInput();
        // About a hundred thousand characters, far over both limits checked below, so a limit that
        // is not applied shows at once in the size.
        const std::string huge(100 * 1024, 'x');
        input.app.trackName = "Name " + huge;
        AppReview review;
        review.title = "Title " + huge;
        review.body = "Body " + huge;
        review.userName = "sam";
        review.rating = 3;
        input.enrichment.reviews = {review};
        const auto blocks = AppReportExporter::pdfPage(input, test::kReportExportedAt);
        const QString name = blocks.front().texts.at(0);
        // The limit for a name is 400 characters plus the ellipsis, so 401 in all. The start is
        // checked as well, since the cut has to take the end of the text and keep its beginning.
        QVERIFY2(name.startsWith(u"Name xx"_s) && name.endsWith(u'\u2026') && name.size() <= 401,
                 qPrintable(QString::number(name.size())));
        const auto reviews = blocksOfKind(blocks, Kind::review);
        QCOMPARE(reviews.size(), std::size_t(1));
        // Index 1 is the title, which has the same limit as a name; the body at index 2 may run to
        // 6000 characters plus the ellipsis.
        QVERIFY2(reviews[0].texts.at(1).size() <= 401, qPrintable(QString::number(reviews[0].texts.at(1).size())));
        const QString body = reviews[0].texts.at(2);
        QVERIFY2(body.startsWith(u"Body xx"_s) && body.endsWith(u'\u2026') && body.size() <= 6001,
                 qPrintable(QString::number(body.size())));
    }

    void printablePageCutsLongListsAndSplitsTheDescription_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<int>("paragraphs");
        // Nothing but blanks makes no paragraph at all, not even an empty one.
        QTest::newRow("only blanks") << u"  \n\n \n\n\t"_s << 0;
        // A run of line feeds counts as one break, so no empty paragraph appears between the two
        // texts.
        QTest::newRow("four line feeds") << u"First\n\n\n\nSecond"_s << 2;
        QTest::newRow("one line feed") << u"First\nSecond"_s << 1;
    }

    void printablePageCutsLongListsAndSplitsTheDescription()
    {
        QFETCH(QString, description);
        QFETCH(int, paragraphs);
        auto input = test::bareReportInput();
        input.app.description = description.toStdString();
        auto blocks = AppReportExporter::pdfPage(input, test::kReportExportedAt);
        // A bare app has one heading of its own, so the second belongs to the description. It is
        // there in the row of blanks too, where no paragraph follows it.
        QCOMPARE(blocksOfKind(blocks, Kind::sectionHeading).size(), std::size_t{2});
        QCOMPARE(int(blocksOfKind(blocks, Kind::paragraph).size()), paragraphs);

        // Ten versions print whole; an eleventh becomes a footnote, as does a sixth review.
        for (int index = 0; index < 11; ++index) {
            input.enrichment.versions.push_back({std::to_string(index), Date::fromUnixTime(0), std::nullopt});
        }
        // The ratings run from 0 to 5, and each review keeps its place, so the block at index n
        // shows n stars. A rating of 0 is drawn as five empty stars.
        for (int rating = 0; rating < 6; ++rating) {
            input.enrichment.reviews.push_back(test::review("t", "b", rating, "u"));
        }
        // The second price is what brings the table in. With no purchases its rows are the first
        // on the page, and 12.5 is written with two decimals as "12.50".
        input.priceHistory = {{Date::fromUnixTime(0), 12.5}, {Date::fromUnixTime(60), 0}};
        blocks = AppReportExporter::pdfPage(input, test::kReportExportedAt);
        QCOMPARE(blocksOfKind(blocks, Kind::version).size(), std::size_t{10});
        QCOMPARE(blocksOfKind(blocks, Kind::review).size(), std::size_t{5});
        const auto notes = blocksOfKind(blocks, Kind::footnote);
        QCOMPARE(notes.size(), std::size_t{2});
        QCOMPARE(notes[0].texts.at(0), u"\u2026 1 older version not shown."_s);
        QCOMPARE(notes[1].texts.at(0), u"\u2026 1 more review on the App Store."_s);
        QCOMPARE(blocksOfKind(blocks, Kind::review)[0].texts.at(0), u"\u2606\u2606\u2606\u2606\u2606"_s);
        QCOMPARE(blocksOfKind(blocks, Kind::review)[3].texts.at(0), u"\u2605\u2605\u2605\u2606\u2606"_s);
        QCOMPARE(blocksOfKind(blocks, Kind::tableRow)[0].texts.at(1), u"12.50"_s);
        // With one taken off each list there are ten versions and five reviews, exactly the
        // limits, and at the limit no footnote is due.
        input.enrichment.versions.pop_back();
        input.enrichment.reviews.pop_back();
        blocks = AppReportExporter::pdfPage(input, test::kReportExportedAt);
        QVERIFY(blocksOfKind(blocks, Kind::footnote).empty());
    }

    void blockViewsFitTheirWidthAndWrapInsteadOfCutting()
    {
        const auto blocks = AppReportExporter::pdfPage(longReportInput(), test::kReportExportedAt);
        // On US Letter the purchase row fills the 540 points exactly; on A4 its columns narrow to fit.
        const ReportPageBlock purchaseHeader = blocksOfKind(blocks, Kind::tableHeader).at(0);
        // The row needs 8 points plus 8 for each of its 4 columns, 40 in all. From 540 that leaves
        // 500, the sum of the wanted widths, so no column is changed.
        QCOMPARE(ReportBlockView::cellWidths(purchaseHeader, 540), (std::vector<int>{220, 90, 100, 90}));
        // An A4 page leaves 595.28 - 72 = 523.28 points, less than the 540 wanted. The columns
        // give way until they fit with the same 40 points beside them; 524 allows for rounding to
        // whole points.
        const auto narrowed = ReportBlockView::cellWidths(purchaseHeader, 595.28 - 72);
        QVERIFY(std::accumulate(narrowed.begin(), narrowed.end(), 0) + 8 + 4 * 8 <= 524);
        // There is a width for the first column only. Columns without one get 100 points, and the
        // room left over in the row is not shared out.
        ReportPageBlock wide{Kind::tableRow, {u"a"_s, u"b"_s, u"c"_s}, false, {200}, std::nullopt};
        QCOMPARE(ReportBlockView::cellWidths(wide, 540), (std::vector<int>{200, 100, 100}));

        const AppReportExporter::LaidOutReportPage page(blocks, 540, m_images);
        for (std::size_t index = 0; index < blocks.size(); ++index) {
            QVERIFY2(page.blocks()[index].size.height() > 0, qPrintable(QString::number(index)));
            // Each block is as wide as the page area even if its text is short, so blocks line up
            // and a tint reaches from edge to edge.
            QCOMPARE(page.blocks()[index].size.width(), 540.0);
        }
        // A paragraph that wraps is taller than one that does not.
        const auto paragraphs = blocksOfKind(blocks, Kind::paragraph);
        ReportBlockView oneLine({Kind::paragraph, {u"Short."_s}, false, {}, std::nullopt}, 540, m_images);
        const auto shortBlock = PaginatedPDF::blockFromView(oneLine, 540);
        // Every fifth x becomes a space, which makes eighty words of four letters. An unbroken run
        // of 400 letters would have no spaces at which to wrap.
        ReportBlockView wrapped(
            {Kind::paragraph, {QString(400, u'x').replace(u"xxxxx"_s, u"xxxx "_s)}, false, {}, std::nullopt}, 540,
            m_images);
        QVERIFY(PaginatedPDF::blockFromView(wrapped, 540).size.height() > 2 * shortBlock.size.height());
    }

    void blocksDrawDarkOnWhiteEvenOnADarkDesktop()
    {
        // The palette belongs to the whole application, so it is kept here and put back below for
        // the tests that follow.
        const QPalette desktop = QApplication::palette();
        QPalette dark(QColor(30, 30, 30), QColor(20, 20, 20));
        dark.setColor(QPalette::WindowText, Qt::white);
        dark.setColor(QPalette::Text, Qt::white);
        QApplication::setPalette(dark);
        ReportBlockView view({Kind::paragraph, {u"Dark text on paper"_s}, false, {}, std::nullopt}, 300, m_images);
        const auto block = PaginatedPDF::blockFromView(view, 300);
        QImage image(block.size.toSize(), QImage::Format_ARGB32);
        // The picture starts out transparent, so a white pixel in it can only come from the block,
        // which has to paint its own background.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        block.draw(painter);
        painter.end();
        // Put back before the checks: a failing check returns from the test at once and would
        // leave the dark palette to the following tests.
        QApplication::setPalette(desktop);
        // This point lies near the top right corner, past the end of the short text, so it shows
        // the background alone.
        QCOMPARE(image.pixelColor(image.width() - 2, 2), QColor(Qt::white));
        int darkest = 255;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                darkest = std::min(darkest, qGray(image.pixel(x, y)));
            }
        }
        // With the white text colour of the desktop no pixel would come out this dark, so the
        // block has to choose its own text colour too.
        QVERIFY2(darkest < 80, qPrintable(QString::number(darkest)));
    }

    void printedPagesArePortraitWithTheirMargin()
    {
        // 612 points less a margin of 36 on each side is 540.
        const auto letter = AppReportExporter::printGeometry(QSizeF(612, 792));
        QCOMPARE(letter.printableWidth(), 540.0);
        // Paper given on its side is turned, so the shorter edge becomes the width: 842 by 595 is
        // treated as 595 by 842.
        const auto turned = AppReportExporter::printGeometry(QSizeF(842, 595));
        QCOMPARE(turned.pageWidth, 595.0);
        QCOMPARE(turned.pageHeight, 842.0);
        QCOMPARE(turned.margin, 36.0);

        const auto bytes = AppReportExporter::renderPage(
            AppReportExporter::pdfPage(longReportInput(), test::kReportExportedAt), letter, m_images);
        QVERIFY(bytes);
        const auto sizes = pageSizes(*bytes);
        QVERIFY2(sizes.size() >= 2, "a long report continues over pages");
        for (const QSizeF& size : sizes) {
            QCOMPARE(size, QSizeF(612, 792));
        }
        QTemporaryDir dir;
        const QString path = dir.filePath(u"page.pdf"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(*bytes);
        // Closing writes out what is still buffered, which has to be done before pdftoppm opens
        // the file.
        file.close();
        test::keepDocument(*bytes, u"report-page.pdf"_s);
        const auto ink = firstPageInk(path);
        QVERIFY2(ink, "pdftoppm (poppler-utils) draws the page");
        QVERIFY2(ink->box.left() >= 36 && ink->box.top() >= 36 && ink->box.right() < 612 - 36,
                 qPrintable(u"ink at %1,%2 to %3"_s.arg(ink->box.left()).arg(ink->box.top()).arg(ink->box.right())));
        // The ink also has to begin within 10 points of the margin, which rules out a page that is
        // shrunk or pushed inwards.
        QVERIFY(ink->box.left() < 46);
        // With no blocks there is no page to draw, so the result holds no bytes.
        QVERIFY(!AppReportExporter::renderPage({}, letter, m_images));
        // A page 70 points wide with two margins of 36 leaves 70 - 72 = -2 points, so nothing can
        // be laid out and the result is empty.
        QVERIFY(!AppReportExporter::renderPage(AppReportExporter::pdfPage(test::bareReportInput()), {70, 70, 36},
                                               m_images));
    }

    void reportFileHasThePaperAndFortyPointMargins_data()
    {
        QTest::addColumn<QPageSize>("paper");
        QTest::addColumn<QSizeF>("points");
        QTest::newRow("US Letter") << QPageSize(QPageSize::Letter) << QSizeF(612, 792);
        QTest::newRow("A4") << QPageSize(QPageSize::A4) << QSizeF(595.28, 841.89);
    }

    void reportFileHasThePaperAndFortyPointMargins()
    {
        QFETCH(QPageSize, paper);
        QFETCH(QSizeF, points);
        // The saved file has margins of 40 points, unlike the 36 of a printed page. For US Letter
        // that leaves 612 - 80 = 532 points.
        const auto geometry = AppReportExporter::fileGeometry(paper);
        QCOMPARE(geometry.margin, 40.0);
        QVERIFY(qAbs(geometry.printableWidth() - (points.width() - 80)) < 0.5);

        QTemporaryDir dir;
        const QString path = dir.filePath(u"Report.pdf"_s);
        const auto written = AppReportExporter::pdf(longReportInput(), paper, test::kReportExportedAt);
        QVERIFY(written);
        // write() answers with the text of an error, so an empty string means the file was
        // written.
        QCOMPARE(FileExporter::write(path, *written), QString());
        const QByteArray bytes = readAll(path);
        test::keepDocument(bytes, QString(QTest::currentDataTag()) + u" report file.pdf"_s);
        const auto sizes = pageSizes(bytes);
        QVERIFY2(sizes.size() >= 2, "the laid-out web page continues over pages");
        for (const QSizeF& size : sizes) {
            // A point of leeway on each side allows for the rounding of A4, whose size in points
            // is not whole.
            QVERIFY(qAbs(size.width() - points.width()) < 1 && qAbs(size.height() - points.height()) < 1);
        }
        const auto ink = firstPageInk(path);
        QVERIFY2(ink, "pdftoppm (poppler-utils) draws the page");
        QVERIFY2(ink->box.left() >= 40 && ink->box.top() >= 40 && ink->box.right() < ink->page.width() - 40 &&
                     ink->box.bottom() < ink->page.height() - 40,
                 qPrintable(u"ink at %1,%2 to %3,%4"_s.arg(ink->box.left())
                                .arg(ink->box.top())
                                .arg(ink->box.right())
                                .arg(ink->box.bottom())));
        // The page's style sheet sets the body 32 points in from the margin.
        QVERIFY2(ink->box.left() <= 40 + 32 + 8, qPrintable(QString::number(ink->box.left())));

        // Two margins of 40 need 80 points, more than the 60 of this paper, so no PDF is made.
        QVERIFY(!AppReportExporter::pdf(test::bareReportInput(), QPageSize(QSizeF(60, 60), QPageSize::Point)));
    }

    void printingDrawsTheReportPageForTheChosenPrinter()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"printed.pdf"_s);
        QString jobName;
        QSizeF pageSize;
        // Stands in for the print dialog. It notes the job name and the page as they were set
        // before the dialog opened, and only then sends the output to a file.
        const auto printToFile = [&](QPrinter& printer, QWidget*) {
            jobName = printer.docName();
            pageSize = printer.pageLayout().fullRect(QPageLayout::Point).size();
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            return true;
        };
        AppReportPrinter::printPDF(test::fullReportInput(), m_images, nullptr, printToFile,
                                   QPageSize(QSizeF(842, 595), QPageSize::Point));
        QCOMPARE(jobName, u"R&D <Pro>"_s);
        // The paper was given as 842 by 595, so the printer has to have been turned upright before
        // the dialog got it.
        QVERIFY(qAbs(pageSize.width() - 595) < 1 && qAbs(pageSize.height() - 842) < 1);
        const auto ink = firstPageInk(path);
        QVERIFY2(ink, "the printer wrote a page");
        QVERIFY(ink->box.left() >= 36 && ink->box.top() >= 36);

        // Cancelling prints nothing; a page with no room for the report never reaches the dialog.
        QFile::remove(path);
        AppReportPrinter::printPDF(test::fullReportInput(), m_images, nullptr,
                                   [](QPrinter&, QWidget*) { return false; });
        QVERIFY(!QFile::exists(path));
        bool asked = false;
        // The paper is 72 points wide, and two margins of 36 leave no width at all. The assignment
        // in the lambda both notes the call and accepts, should the dialog be asked after all.
        AppReportPrinter::printPDF(
            test::fullReportInput(), m_images, nullptr, [&](QPrinter&, QWidget*) { return asked = true; },
            QPageSize(QSizeF(72, 500), QPageSize::Point));
        QVERIFY(!asked);
    }

    void printCommandRunsTheActionOfTheActiveWindow()
    {
        QMenu file;
        PrintReportCommand command(file);
        QWidget first;
        QWidget second;
        // The action is published for this inner widget, not for the window, so the command has to
        // find out which window the page belongs to. The second window holds no page.
        auto* firstPage = new QWidget(&first);
        (new QVBoxLayout(&first))->addWidget(firstPage);
        QStringList printed;
        for (QWidget* window : {&first, &second}) {
            window->show();
            // A window that is not yet on the screen may not become active when asked to, so both
            // are waited for before the first activation.
            QVERIFY(QTest::qWaitForWindowExposed(window, korvane::test::kUnhurriedWaitMs));
        }
        PrintReportActions::shared().publish(*firstPage, {u"1-us"_s, [&] {
                                                              printed << u"first"_s;
                                                          }});

        first.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &first);
        // A change of the active window arrives through the event loop, so the state of the
        // command is polled here rather than checked once.
        QTRY_VERIFY(command.action()->isEnabled());
        QCOMPARE(command.action()->shortcut(), QKeySequence(u"Ctrl+P"_s));
        command.action()->trigger();
        QCOMPARE(printed, QStringList{u"first"_s});

        second.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &second);
        QTRY_VERIFY(!command.action()->isEnabled());
        // Triggering a disabled action has no effect in Qt, so the list keeps its one entry from
        // the first window.
        command.action()->trigger();
        QCOMPARE(printed.size(), 1);

        // A hidden or withdrawn page publishes nothing.
        first.activateWindow();
        QTRY_VERIFY(command.action()->isEnabled());
        PrintReportActions::shared().withdraw(*firstPage);
        // Checked without waiting: withdrawing a page takes effect within the call, whereas a
        // change of windows takes a turn of the event loop.
        QVERIFY(!command.action()->isEnabled());
        const PrintReportAction sameId{u"a"_s, [] {
                                       }};
        // Two actions with the same id are equal though one has a function and the other none, so
        // the function takes no part in the comparison.
        QVERIFY((PrintReportAction{u"a"_s, {}} == sameId));
    }

    void detailPageReportInputCarriesTheCatalogRatingAndTheVerdictWhenShown()
    {
        ITunesApp app = test::appRecord(9, "Foo/Bar", 1.99);
        app.averageUserRating = 3.1;
        app.userRatingCount = 10;
        // The counts add up to the 10 ratings set above. They belong to that rating alone, so they
        // must not appear beside the other one that takes its place.
        app.ratingHistogram = std::vector<int>{1, 2, 3, 2, 2};
        AppDetailState state(app, std::string("de"), Platform::mac, *m_app.state);
        AppEnrichment enrichment;
        // This rating, 4.8 from 2000, takes the place of the app record's own 3.1 from 10 in the
        // report.
        enrichment.rating = AppRating{4.8, 2000, std::nullopt};
        state.setEnrichment(enrichment);
        state.setPriceHistory({{Date::fromUnixTime(1), 1.99}}, {});

        // The report has no verdict while the setting is off. Further down the setting is turned
        // on for the same state object, and the next call has the verdict, so the setting is read
        // anew on each call.
        m_app.defaults->setBoolean(SettingsKeys::showMaintenanceRating.key, false);
        auto input = DetailReportActions::reportInput(state);
        QCOMPARE(input.app.averageUserRating, std::optional<double>(4.8));
        QCOMPARE(input.app.userRatingCount, std::optional<int>(2000));
        QVERIFY(!input.app.ratingHistogram);
        QCOMPARE(input.country, std::string("de"));
        QVERIFY(!input.health);
        QCOMPARE(input.priceHistory.size(), std::size_t{1});
        m_app.defaults->setBoolean(SettingsKeys::showMaintenanceRating.key, true);
        QVERIFY(DetailReportActions::reportInput(state).health);
    }

    void detailPageReportInputNamesWhatThePageHasNotLoaded_data()
    {
        QTest::addColumn<int>("task");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<QStringList>("parts");
        // The catalog brings four parts of the report in one request, so one failure is named four
        // times, in this order.
        const QStringList catalogParts = {u"rating"_s, u"inAppPurchases"_s, u"versionHistory"_s, u"reviews"_s};
        // The task travels through the table as an int, and the test casts it back.
        const auto row = [](const char* name, DetailTask task, bool failed, const QStringList& parts) {
            QTest::newRow(name) << static_cast<int>(task) << failed << parts;
        };
        row("the catalog failed", DetailTask::enrichment, true, catalogParts);
        row("the catalog under way", DetailTask::enrichment, false, catalogParts);
        row("the catalog's purchase facts failed", DetailTask::flags, true, {u"inAppPurchaseDetails"_s});
        row("the catalog's purchase facts under way", DetailTask::flags, false, {u"inAppPurchaseDetails"_s});
        row("the price history failed", DetailTask::history, true, {u"priceHistory"_s});
        row("the price history under way", DetailTask::history, false, {u"priceHistory"_s});
        row("the app's details under way", DetailTask::lookup, false, {u"details"_s});
    }

    // A part whose request failed, and one whose request is still under way, are both parts the page has
    // not loaded: the report names each, the latter as not loaded yet.
    void detailPageReportInputNamesWhatThePageHasNotLoaded()
    {
        QFETCH(int, task);
        QFETCH(bool, failed);
        QFETCH(QStringList, parts);
        ITunesApp app = test::appRecord(9, "Mac App", 1.99);
        app.kind = "mac-software";
        AppDetailState state(app, std::string("us"), Platform::mac, *m_app.state);
        // A fresh state names no part as missing, so what is named later comes from the one change
        // made below.
        QVERIFY(DetailReportActions::reportInput(state).failures.empty());
        if (failed) {
            state.setFailure(static_cast<DetailTask>(task), u"Apple's server returned HTTP 503."_s);
        } else {
            state.setLoading(static_cast<DetailTask>(task), true);
        }
        QStringList named;
        for (const AppReportExporter::PartFailure& part : DetailReportActions::reportInput(state).failures) {
            named << QString::fromStdString(AppReportExporter::partKey(part.part));
            // The two causes share one list, and this flag alone tells them apart: it is set for a
            // running request and not for a failed one.
            QCOMPARE(part.stillLoading, !failed);
        }
        QCOMPARE(named, parts);
    }

    void detailPageExportsEachFormatUnderItsFileName()
    {
        ITunesApp app = test::appRecord(9, "Foo/Bar", 1.99);
        AppDetailState state(app, std::string("us"), Platform::mac, *m_app.state);
        QWidget page;
        DetailReportActions report(page, state, m_images);
        QMenu menu;
        report.addMenuItems(menu);
        QStringList labels;
        for (QAction* action : menu.actions()) {
            labels << (action->isSeparator() ? u"--"_s : action->text());
        }
        QCOMPARE(labels, (QStringList{u"Markdown (.md)"_s, u"Web Page (.html)"_s, u"JSON (.json)"_s, u"PDF (.pdf)"_s,
                                      u"--"_s, u"Print\u2026"_s}));
        for (QAction* action : menu.actions()) {
            // Ctrl+P belongs to the print command of the window's menu. Qt treats a second active
            // action with the same keys as ambiguous and would then run neither.
            QVERIFY(action->shortcut().isEmpty());
        }

        QTemporaryDir dir;
        QStringList proposed;
        // An empty path is how the save dialog says it was cancelled, so the first export below
        // writes nothing.
        QString answer;
        report.setSaveDialog([&](QWidget*, const QString& name, Format) {
            proposed << name;
            return answer;
        });
        menu.findChild<QAction*>(u"export-markdown"_s)->trigger();
        // A slash can't be part of a file name, so "Foo/Bar" is proposed as "Foo-Bar".
        QCOMPARE(report.reportFilename(), u"Foo-Bar \u2014 Korvane Report.md"_s);
        QVERIFY(QDir(dir.path()).isEmpty());

        // Cancelled, then chosen again: the dialog comes back and the file is written.
        answer = dir.filePath(u"report.html"_s);
        menu.findChild<QAction*>(u"export-html"_s)->trigger();
        // Emptied again so that the first JSON export is cancelled. The second one shows that a
        // cancelled export leaves the entry usable.
        answer.clear();
        menu.findChild<QAction*>(u"export-json"_s)->trigger();
        QVERIFY(!QFile::exists(dir.filePath(u"report.json"_s)));
        answer = dir.filePath(u"report.json"_s);
        menu.findChild<QAction*>(u"export-json"_s)->trigger();
        answer = dir.filePath(u"report.pdf"_s);
        menu.findChild<QAction*>(u"export-pdf"_s)->trigger();
        // The name is recorded before the answer is given, so cancelled exports count too:
        // Markdown is listed though no file was written, and JSON is listed twice.
        QCOMPARE(proposed,
                 (QStringList{u"Foo-Bar \u2014 Korvane Report.md"_s, u"Foo-Bar \u2014 Korvane Report.html"_s,
                              u"Foo-Bar \u2014 Korvane Report.json"_s, u"Foo-Bar \u2014 Korvane Report.json"_s,
                              u"Foo-Bar \u2014 Korvane Report.pdf"_s}));
        QVERIFY(readAll(dir.filePath(u"report.html"_s)).startsWith("<!DOCTYPE html>\n"));
        // The slash is replaced in the file name alone; the data keeps the name as the store
        // spells it.
        QVERIFY(readAll(dir.filePath(u"report.json"_s)).contains("\"name\": \"Foo/Bar\""));
        QVERIFY(readAll(dir.filePath(u"report.pdf"_s)).startsWith("%PDF"));
    }

    // Lines of a paragraph that crosses a page break are in the text of the page that shows them and
    // of no other: every word lies in its page's printable area, drawn, and is read once over all pages.
    void theSharedPdfHoldsEachLineOnOnePage()
    {
        ITunesApp app = test::appRecord(9, "Things", 9.99);
        std::string description;
        for (int paragraph = 0; paragraph < 40; ++paragraph) {
            const std::string number = std::to_string(paragraph);
            // The number stands at both ends of the paragraph, so each paragraph has a first and a
            // last mark of its own that can be counted over all pages.
            description += "Opening " + number +
                           " of a paragraph that wraps over a few lines of the page, so that one of them crosses "
                           "from one page onto the next and is cut by the break, closing " +
                           number + "\n\n";
        }
        app.description = description;
        AppDetailState state(app, std::string("us"), Platform::mac, *m_app.state);
        QWidget page;
        DetailReportActions report(page, state, m_images);
        QMenu menu;
        report.addMenuItems(menu);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"Things.pdf"_s);
        report.setSaveDialog([&path](QWidget*, const QString&, Format) { return path; });
        menu.findChild<QAction*>(u"export-pdf"_s)->trigger();
        test::keepDocument(readAll(path), u"report-across-pages.pdf"_s);

        const auto pages = test::readPdfPages(path);
        QVERIFY2(pages, "pdftotext and pdftoppm (poppler-utils) read the PDF");
        QVERIFY(pages->size() >= 2);
        // Counts pairs such as "Opening 7", while the map below counts single words. The pairs
        // tell which paragraph is affected, and the single words also cover the middle of it.
        std::map<QString, int> marks;
        std::map<QString, int> readWords;
        for (std::size_t number = 0; number < pages->size(); ++number) {
            const test::PdfPage& each = (*pages)[number];
            const QRectF printable = each.printable(AppReportExporter::kFileMargin);
            for (std::size_t index = 0; index < each.words.size(); ++index) {
                const test::PdfWord& word = each.words[index];
                QVERIFY2(printable.contains(word.box) && each.inked(word.box),
                         qPrintable(u"page %1: %2 at %3,%4"_s.arg(number + 1)
                                        .arg(word.text)
                                        .arg(word.box.left())
                                        .arg(word.box.top())));
                ++readWords[word.text];
                // The number is the word after the mark, so a mark that ends the word list of a
                // page has nothing to pair with and must not be looked up past the end.
                if ((word.text == u"Opening"_s || word.text == u"closing"_s) && index + 1 < each.words.size()) {
                    ++marks[word.text + u' ' + each.words[index + 1].text];
                }
            }
        }
        for (int paragraph = 0; paragraph < 40; ++paragraph) {
            for (const QString& mark : {u"Opening %1"_s, u"closing %1"_s}) {
                // A count of 2 means that a line stands on both sides of a page break, 0 that it
                // is on neither. A mark that was not read has no entry, and the map then gives 0.
                QCOMPARE(marks[mark.arg(paragraph)], 1);
            }
        }
        for (const QString& word : {u"Opening"_s, u"wraps"_s, u"crosses"_s, u"break,"_s, u"closing"_s}) {
            // Each paragraph holds each of these words once, so forty paragraphs give forty
            // readings. The comma belongs to "break," because words are parted by spaces alone.
            QCOMPARE(readWords[word], 40);
        }
    }

    // One paragraph over several pages is cut at each page it runs over: every word of it reads once, in
    // order, inside the printable area of a page.
    void aParagraphOverSeveralPagesReadsWholeInOrder()
    {
        AppReportExporter::Input input = test::bareReportInput();
        QStringList words;
        std::string description;
        // The words are all different and parted by single spaces without a line feed, so they
        // form one paragraph in which a lost, repeated or misplaced word can be told.
        for (int word = 1; word <= 3000; ++word) {
            words << u"p%1"_s.arg(word);
            description += "p" + std::to_string(word) + " ";
        }
        input.app.description = description;
        const auto pdf = AppReportExporter::pdf(input);
        QVERIFY(pdf);
        const auto pages = test::readPdfPages(*pdf);
        QVERIFY2(pages, "pdftotext and pdftoppm (poppler-utils) read the PDF");
        // With three pages or more the paragraph can be cut twice, so a page filled by the middle
        // of it is covered as well.
        QVERIFY(pages->size() >= 3);
        QStringList read;
        for (std::size_t number = 0; number < pages->size(); ++number) {
            const test::PdfPage& each = (*pages)[number];
            const QRectF printable = each.printable(AppReportExporter::kFileMargin);
            for (const test::PdfWord& word : each.words) {
                // Picks out the numbered words and leaves the other text of the report aside, such
                // as a word that merely starts with p.
                if (word.text.startsWith(u'p') && word.text.size() > 1 && word.text.at(1).isDigit()) {
                    QVERIFY2(printable.contains(word.box), qPrintable(u"page %1: %2"_s.arg(number + 1).arg(word.text)));
                    read << word.text;
                }
            }
        }
        // Comparing the lists themselves checks three things at once: no word is missing, none is
        // read twice, and the order holds across the page breaks.
        QCOMPARE(read, words);
    }

    void theSharedPdfHoldsWhatTheWebPageHolds_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<int>("purchases");
        QTest::addColumn<int>("versions");
        QTest::addColumn<int>("reviews");
        QTest::addColumn<QString>("purchaseNames");
        const QString sixParagraphs = QString::fromStdString(longParagraphs(6));
        // Fourteen versions and eight reviews exceed the ten and five that the printable page
        // shows, so this row also covers long lists.
        QTest::newRow("long paragraphs and many rows") << sixParagraphs << 45 << 14 << 8 << u"Sticker Pack #"_s;
        // Without purchases the report has no section for them, which changes the headings the
        // test looks for.
        QTest::newRow("long paragraphs, a few rows") << sixParagraphs << 0 << 8 << 8 << u"Sticker Pack #"_s;
        QTest::newRow("a short app") << QString::fromStdString(longParagraphs(2)) << 3 << 3 << 8 << u"Sticker Pack #"_s;
        QTest::newRow("rows of two lines")
            << sixParagraphs << 45 << 14 << 8 << u"Purchase number # with a fairly long name"_s;
        // No paragraph is cut before the row that moves: what follows it is laid out again for the move alone.
        QTest::newRow("a moved row before the report's end") << QString::fromStdString(descriptionLines(4)) << 20 << 3
                                                             << 2 << u"Purchase number # with a fairly long name"_s;
    }

    // Share › PDF against Share › Web Page: each part of the report, from its heading to the next,
    // reads the same words on the PDF's pages as in the browser, each drawn inside its page.
    void theSharedPdfHoldsWhatTheWebPageHolds()
    {
        QFETCH(QString, description);
        QFETCH(int, purchases);
        QFETCH(int, versions);
        QFETCH(int, reviews);
        QFETCH(QString, purchaseNames);
        ITunesApp app = test::appRecord(9, "Notes Plus", 2.99);
        app.description = description.toStdString();
        AppDetailState state(app, std::string("us"), Platform::mac, *m_app.state);
        const AppEnrichment enrichment = busyEnrichment(purchases, versions, reviews, purchaseNames.toStdString());
        state.setEnrichment(enrichment);
        QWidget page;
        DetailReportActions report(page, state, m_images);
        QMenu menu;
        report.addMenuItems(menu);
        QTemporaryDir dir;
        report.setSaveDialog([&dir](QWidget*, const QString&, Format format) {
            return dir.filePath(format == Format::pdf ? u"Notes.pdf"_s : u"Notes.html"_s);
        });
        // Both exports are of the same minute, which the footers show.
        QByteArray webPage;
        // Writes the web page, the PDF and the web page again until both web pages are equal. If
        // the minute turned in between, their footers differ and the round is repeated, so the PDF
        // that is kept carries the same time as the web page.
        do {
            menu.findChild<QAction*>(u"export-html"_s)->trigger();
            // Read at once, as the second export goes to the same path and replaces the file.
            webPage = readAll(dir.filePath(u"Notes.html"_s));
            menu.findChild<QAction*>(u"export-pdf"_s)->trigger();
            menu.findChild<QAction*>(u"export-html"_s)->trigger();
        } while (webPage != readAll(dir.filePath(u"Notes.html"_s)));
        test::keepDocument(readAll(dir.filePath(u"Notes.pdf"_s)), u"report %1.pdf"_s.arg(QTest::currentDataTag()));

        const auto pages = test::readPdfPages(dir.filePath(u"Notes.pdf"_s));
        QVERIFY2(pages, "pdftotext and pdftoppm (poppler-utils) read the PDF");
        QStringList pdfWords;
        for (std::size_t number = 0; number < pages->size(); ++number) {
            const test::PdfPage& each = (*pages)[number];
            const QRectF printable = each.printable(AppReportExporter::kFileMargin);
            for (const test::PdfWord& word : each.words) {
                QVERIFY2(printable.contains(word.box) && each.inked(word.box),
                         qPrintable(u"page %1: %2 at %3,%4"_s.arg(number + 1)
                                        .arg(word.text)
                                        .arg(word.box.left())
                                        .arg(word.box.top())));
                // A reader copies a ligature ("fi") as its letters.
                pdfWords << word.text.normalized(QString::NormalizationForm_KC);
            }
        }
        QStringList headings{u"Overview"_s, u"Description"_s};
        if (purchases > 0) {
            headings << u"In-App Purchases"_s;
        }
        // The opening words of the footer serve as the last heading, so the footer is compared as
        // a part of its own and does not count as review text.
        headings << u"Version History"_s << u"Reviews"_s << u"Exported from Korvane on"_s;
        const auto pdfParts = reportParts(pdfWords, headings);
        const auto webParts = reportParts(webPageWords(webPage), headings);
        // Both lists were cut by the same headings and have the same length, so one index serves
        // both. Part 0 is what stands before the first heading, hence the shift by one for the
        // name.
        for (std::size_t part = 0; part < webParts.size(); ++part) {
            const QString name = part == 0 ? u"the title"_s : headings[qsizetype(part - 1)];
            // A heading that is missing from both documents would give two empty parts, which
            // would compare as equal. This check demands that the web page has it.
            QVERIFY2(!webParts[part].isEmpty(), qPrintable(name));
            // The words are compared in both directions, as a lost word shows up in one list and a
            // repeated one in the other. The order within a part is not compared, since the two
            // documents may be read in a different sequence.
            const QStringList missing = leftOver(webParts[part], pdfParts[part]);
            const QStringList extra = leftOver(pdfParts[part], webParts[part]);
            QVERIFY2(missing.isEmpty() && extra.isEmpty(),
                     qPrintable(u"%1: %2 words not in the PDF (%3), %4 more than on the web page (%5)"_s.arg(name)
                                    .arg(missing.size())
                                    .arg(missing.mid(0, 12).join(u' '))
                                    .arg(extra.size())
                                    .arg(extra.mid(0, 12).join(u' '))));
        }
        // A table's row lies whole on one page: a purchase's name starts on the page of its price, and a
        // page holds as many ends of long names as starts.
        for (const InAppPurchase& purchase : enrichment.inAppPurchases) {
            // The first three words hold the number, as in "Sticker Pack 7" or "Purchase number
            // 7", so they name one purchase and stand at the start of its row even if the name
            // wraps.
            const QString start = QString::fromStdString(purchase.name).section(u' ', 0, 2);
            const auto named = std::find_if(pages->begin(), pages->end(), [&start](const test::PdfPage& each) {
                return !each.readings(start).empty();
            });
            QVERIFY2(named != pages->end(), qPrintable(start));
            QVERIFY2(!named->readings(QString::fromStdString(*purchase.priceFormatted)).empty(),
                     qPrintable(start + u" is on a page without its price"_s));
        }
        for (std::size_t number = 0; number < pages->size(); ++number) {
            const test::PdfPage& each = (*pages)[number];
            // The names made of "Sticker Pack" hold neither text, so for them this compares 0 with
            // 0. It tells something in the rows whose names wrap over two lines.
            QVERIFY2(each.readings(u"Purchase number"_s).size() == each.readings(u"long name"_s).size(),
                     qPrintable(u"page %1 holds a part of a row"_s.arg(number + 1)));
        }
    }

    void everyStoreTextDrawsItsEmoji_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::newRow("Share › PDF") << u"PDF (.pdf)"_s;
        QTest::newRow("Print…") << u"Print\u2026"_s;
    }

    // An emoji is drawn in its own colours, right of the words before it, wherever a store text of the
    // report can hold one, as the comparison PDF draws it: the PDF writer leaves a colour font's glyphs
    // blank.
    void everyStoreTextDrawsItsEmoji()
    {
        QFETCH(QString, entry);
        // The tick is an ordinary character that can be found among the words of the PDF; the
        // emoji behind it is looked for in the picture, right of the tick.
        const std::string mark = " \u2713 \U0001F389";
        // The name mixes Japanese, a dash and accented letters, so several fonts may be needed for
        // one line before the emoji comes.
        ITunesApp app =
            test::appRecord(9, "\u65E5\u672C\u8A9E\u30CE\u30FC\u30C8 \u2014 \u00DCn\u00EFc\u00F6d\u00E9" + mark, 2.99);
        app.sellerName = "F\u00EAte Studio" + mark;
        app.description = "Plan the party" + mark;
        AppEnrichment enrichment;
        InAppPurchase purchase;
        purchase.name = "Confetti Pack" + mark;
        purchase.priceFormatted = "$0.99";
        enrichment.inAppPurchases = {purchase};
        enrichment.versions = {{"2.0", Date::fromUnixTime(1700000000), "Fixed the sync" + mark}};
        AppReview review = test::review("Loved it" + mark, "Works every day" + mark, 5, "pat" + mark);
        enrichment.reviews = {review};
        QTemporaryDir dir;
        const QString path = dir.filePath(u"Party.pdf"_s);
        const auto pages = sharedReportPages(app, enrichment, entry, path);
        QVERIFY2(pages, "pdftotext and pdftoppm (poppler-utils) read the PDF");
        // Several of the texts stand on the same page, so each page is drawn once and its picture
        // is kept.
        std::map<std::size_t, QImage> pictures;
        for (const QString& text : {u"\u00DCn\u00EFc\u00F6d\u00E9 \u2713"_s, u"F\u00EAte Studio \u2713"_s,
                                    u"Plan the party \u2713"_s, u"Confetti Pack \u2713"_s, u"Fixed the sync \u2713"_s,
                                    u"Loved it \u2713"_s, u"Works every day \u2713"_s, u"pat \u2713"_s}) {
            // The developer is named in the header and in the overview.
            const auto readings = test::readingsOf(*pages, text);
            // Without a reading the loop below would run zero times and the text would pass
            // unchecked.
            QVERIFY2(!readings.empty(), qPrintable(text));
            for (const test::PdfReading& reading : readings) {
                if (!pictures.count(reading.page)) {
                    const auto picture = test::colourPicture(path, reading.page);
                    QVERIFY2(picture, "pdftoppm (poppler-utils) draws the page");
                    pictures[reading.page] = *picture;
                }
                const QRectF tick = reading.words.back().box;
                // The area begins at the right edge of the tick, is three tick heights wide and
                // reaches half a height above and below it. A tick 12 high with its top at 100 and
                // its right edge at 200 gives 200 to 236 across and 94 to 118 down.
                const QRectF afterTick(tick.right(), tick.top() - tick.height() / 2, 3 * tick.height(),
                                       2 * tick.height());
                const int hued = test::huedPixels(pictures[reading.page], afterTick);
                QVERIFY2(hued >= 10, qPrintable(u"%1: %2 coloured pixels after the tick"_s.arg(text).arg(hued)));
            }
        }
    }

    void anExportLeavesTheWindowsFlagsAsTheyDrew_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::newRow("Share › PDF") << u"PDF (.pdf)"_s;
        QTest::newRow("Print…") << u"Print\u2026"_s;
    }

    // The report of an app whose name holds an emoji is written, and the storefronts' flags draw as
    // they drew before the process wrote any document.
    void anExportLeavesTheWindowsFlagsAsTheyDrew()
    {
        QFETCH(QString, entry);
        // Two pictures without any flags would be equal too, so the first one is checked for
        // colour before it is used for comparison.
        QVERIFY2(test::huedPixels(m_flags, m_flags.rect()) >= 10, "the flags are drawn in their colours");
        AppDetailState state(test::appRecord(9, "Party Planner \U0001F389", 2.99), std::string("us"), Platform::mac,
                             *m_app.state);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"Party.pdf"_s);
        shareReport(state, m_images, entry, path);
        // An export that wrote nothing would leave the flags alone and prove nothing, so the file
        // has to hold something first.
        QVERIFY2(QFile(path).size() > 0, "the report is written");

        const QImage after =
            test::storefrontFlagsPicture(u"flags after %1"_s.arg(QString::fromUtf8(QTest::currentDataTag())));
        const int differing = test::differingPixels(m_flags, after);
        // Not one pixel may differ. The sizes are in the message because pictures of different
        // size point to another cause than flags drawn differently.
        QVERIFY2(differing == 0,
                 qPrintable(u"%1 pixels of the flags differ (%2×%3 before, %4×%5 after)"_s.arg(differing)
                                .arg(m_flags.width())
                                .arg(m_flags.height())
                                .arg(after.width())
                                .arg(after.height())));
    }

    void noHeadingEndsAPage_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<int>("page");
        // Each report is one paragraph of description lines long, then six purchases, six versions and
        // five reviews: enough lines to bring a heading of each kind to the foot of the page before `page`.
        const QString pdf = u"PDF (.pdf)"_s;
        // The two entries need line counts of their own: the saved file is laid out from the web
        // page with margins of 40 points, the print from blocks with margins of 36. A change to
        // margins, text sizes or spacing moves the headings, and these counts then have to be
        // chosen again.
        const QString print = u"Print\u2026"_s;
        QTest::newRow("Share › PDF, a section's title") << pdf << 11 << u"Version History"_s << 3;
        QTest::newRow("Share › PDF, a title over a table") << pdf << 24 << u"In-App Purchases"_s << 3;
        QTest::newRow("Share › PDF, a table's header row") << pdf << 22 << u"Item Price Billing Per year"_s << 3;
        // The sixth version is the newest and therefore the first in its section. Its date is
        // sixty days after the starting date of the versions.
        QTest::newRow("Share › PDF, a version's line") << pdf << 9 << u"2.6 \u2014 Jan 13, 2024"_s << 3;
        // Review 2 has 1 + 2 % 5 = 3 stars, which gives three full and two empty ones in front of
        // the title.
        QTest::newRow("Share › PDF, a review's title")
            << pdf << 6 << u"\u2605\u2605\u2605\u2606\u2606 Verdict 2"_s << 4;
        QTest::newRow("Print, the description's title") << print << 30 << u"Description"_s << 2;
        QTest::newRow("Print, a title over a table") << print << 20 << u"In-App Purchases"_s << 2;
        QTest::newRow("Print, a table's header row") << print << 18 << u"Item Price Billing Per year"_s << 2;
        QTest::newRow("Print, a section's title") << print << 4 << u"Version History"_s << 2;
    }

    // A heading stands on the page of the text under it: no page ends with a heading, and the heading
    // that each report's shape brings to a page's foot stands on the next page instead.
    void noHeadingEndsAPage()
    {
        QFETCH(QString, entry);
        QFETCH(int, lines);
        QFETCH(QString, heading);
        QFETCH(int, page);
        ITunesApp app = test::fullReportInput().app;
        app.description = descriptionLines(lines);
        // The numbers of purchases, versions and reviews are the same in each row, so the length
        // of the description alone decides where the headings fall.
        const AppEnrichment enrichment = busyEnrichment(6, 6, 5);
        QTemporaryDir dir;
        const auto pages = sharedReportPages(app, enrichment, entry, dir.filePath(u"Notes.pdf"_s));
        QVERIFY2(pages, "pdftotext and pdftoppm (poppler-utils) read the PDF");
        const QStringList headings = headingLines(enrichment);
        // The last page is left out, as nothing follows it. Adding 1 on the left avoids
        // subtracting from an unsigned size, which would wrap around for an empty list.
        for (std::size_t number = 0; number + 1 < pages->size(); ++number) {
            const QString last = lastLineOf((*pages)[number]);
            QVERIFY2(!headings.contains(last),
                     qPrintable(u"page %1 ends with the heading \u201C%2\u201D"_s.arg(number + 1).arg(last)));
        }
        const auto readings = test::readingsOf(*pages, heading);
        QVERIFY2(!readings.empty(), qPrintable(heading));
        // Pages are counted from 0 in a reading and from 1 in the table, so a heading expected on
        // page 3 has to be read on page 2 of the list. The first reading counts if the text occurs
        // more than once.
        QVERIFY2(readings.front().page + 1 == std::size_t(page),
                 qPrintable(u"\u201C%1\u201D stands on page %2"_s.arg(heading).arg(readings.front().page + 1)));
    }

    void platformAndLinksBlocksShowWhatTheRecordHolds()
    {
        // The names are matched regardless of case, so "MAC" and "appletv" both find their entry
        // with its own name and symbol.
        QCOMPARE(PlatformInfoBlock::device("MAC"), (PlatformInfoBlock::Device{u"Mac"_s, u"macbook"_s}));
        QCOMPARE(PlatformInfoBlock::device("iPhone"), (PlatformInfoBlock::Device{u"iPhone"_s, u"iphone"_s}));
        QCOMPARE(PlatformInfoBlock::device("appletv"), (PlatformInfoBlock::Device{u"Apple TV"_s, u"appletv"_s}));
        QCOMPARE(PlatformInfoBlock::device("realitydevice").name, u"Apple Vision"_s);
        // A device that is not in the list still gets a readable name and the general symbol
        // "app".
        QCOMPARE(PlatformInfoBlock::device("homepod"), (PlatformInfoBlock::Device{u"Homepod"_s, u"app"_s}));
        // For an unknown name each word gets a capital first letter and small ones after it,
        // whatever the case it came in.
        QCOMPARE(PlatformInfoBlock::device("smart DISPLAY").name, u"Smart Display"_s);

        PlatformInfo info;
        info.minimumMacOSVersion = "11.0";
        QCOMPARE(PlatformInfoBlock::macCompatibilityText(info, false),
                 std::optional<QString>(u"Also runs on Apple silicon Macs (macOS 11.0 or later)"_s));
        // With true as the second argument there is no text, even though the version is known.
        QVERIFY(!PlatformInfoBlock::macCompatibilityText(info, true));
        // An empty version is still a value, so the line is shown. It is left out when there is no
        // value at all, as the reset below checks.
        info.minimumMacOSVersion = "";
        QVERIFY(PlatformInfoBlock::macCompatibilityText(info, false));
        info.minimumMacOSVersion.reset();
        QVERIFY(!PlatformInfoBlock::macCompatibilityText(info, false));

        // Only the feature flags: the title and the feature row.
        PlatformInfo features;
        features.isGameCenterEnabled = true;
        PlatformInfoBlock onlyFeatures(features, true);
        // The one label is the title. The feature row is made of a button type, so it does not add
        // to the count and is looked for separately.
        QCOMPARE(onlyFeatures.findChildren<QLabel*>().size(), qsizetype(1));
        QVERIFY(!onlyFeatures.findChildren<QAbstractButton*>().isEmpty());
        test::keepScreenshot(onlyFeatures, u"platform-block"_s);

        ITunesApp app = test::appRecord(1);
        QVERIFY(AppLinksBlock::links(app).empty());
        app.artistViewUrl = "https://apps.apple.com/us/developer/id1";
        app.trackViewUrl = "https://apps.apple.com/us/app/id1";
        // A text that is not a web address is dropped without affecting the other links, so two
        // remain of the three that were set.
        app.sellerUrl = "not a url";
        auto links = AppLinksBlock::links(app);
        QCOMPARE(links.size(), std::size_t{2});
        QCOMPARE(links[0].label, u"Developer on the App Store"_s);
        QCOMPARE(links[1].symbol, u"arrow.up.forward.app"_s);
        // This parses as an address, but its scheme is not one to open from a link, so it adds no
        // entry and the count stays at two.
        app.sellerUrl = "javascript:alert(1)";
        QCOMPARE(AppLinksBlock::links(app).size(), std::size_t{2});
        app.sellerUrl = "https://example.com/";
        links = AppLinksBlock::links(app);
        // The developer's own site comes before the two store links, so the positions of the
        // others shift by one once it is there.
        QCOMPARE(links.front().label, u"Developer Website"_s);
        AppLinksBlock block(links);
        const auto rows = block.findChildren<QAbstractButton*>();
        // There is one button for each link, in the order of the list, and its tooltip shows the
        // full address it leads to.
        QCOMPARE(rows.size(), qsizetype(3));
        QCOMPARE(rows[0]->toolTip(), u"https://example.com/"_s);
    }
};

// The test runner finds the slots through the class's meta-object. As the class is declared in a
// source file, the output of moc has to be included after it, which the last line does.
KORVANE_QTEST_MAIN(AppReportTest)
#include "AppReportTest.moc"
