/*
 * Reads a PDF back through poppler's command-line tools: pdftotext gives the words with their
 * boxes, pdftoppm the pictures. Pictures are drawn at 72 dots per inch, so a pixel is a point and
 * a word's box can be used on its page's picture without scaling. The two results are joined by
 * page order, and searches and pixel tests then work on the loaded pages alone. A tool that is
 * missing or fails ends in an empty optional, not in a partial result.
 */
#include "support/PdfPages.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>

namespace korvane::test {

namespace {

/// Lighter than this is paper or a faint band behind a row; text in any tone of ours is darker.
constexpr int kPdfInkLevel = 215;

// A result that holds empty output still means success: pdftoppm writes its pictures to files, so
// its callers test only whether there is a value.
std::optional<QByteArray> runPoppler(const QString& tool, const QStringList& arguments)
{
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty()) {
        return std::nullopt;
    }
    QProcess process;
    process.start(program, arguments);
    // The wait also returns false when the program could not start or runs past 60 seconds. The
    // exit code means something only after a normal exit, hence the order of the tests.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}

// The ampersand is replaced last, so that nothing is unescaped twice: "&amp;lt;" becomes "&lt;",
// where replacing it first would go on to give "<".
QString unescapedHtml(QString text)
{
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    text.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    text.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    return text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

/// The pages and words of pdftotext's box listing.
std::vector<PdfPage> pagesOfBoxes(const QString& listing)
{
    // One pattern for both tags keeps them in the listing's order, which is what tells a word's
    // page. Groups 1 and 2 belong to a page, 3 to 7 to a word.
    static const QRegularExpression pageOrWord(QString::fromLatin1(
        "<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">|"
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    std::vector<PdfPage> pages;
    auto matches = pageOrWord.globalMatch(listing);
    while (matches.hasNext()) {
        const auto match = matches.next();
        if (!match.captured(1).isEmpty()) {
            // The picture stays null here; readPdfPages() loads it once the page counts agree.
            pages.push_back({QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble()), {}, {}});
        } else if (!pages.empty()) {
            const QPointF topLeft(match.captured(3).toDouble(), match.captured(4).toDouble());
            const QPointF bottomRight(match.captured(5).toDouble(), match.captured(6).toDouble());
            // A word belongs to the page opened last; one that came before any page is dropped.
            pages.back().words.push_back({unescapedHtml(match.captured(7)), QRectF(topLeft, bottomRight)});
        }
    }
    return pages;
}

} // namespace

// For a page of 600 by 800 and a margin of 50, the inner area is 500 by 700 at (50, 50), and the
// result 502 by 702 at (49, 49).
QRectF PdfPage::printable(double margin) const
{
    return QRectF(QPointF(margin, margin), size - QSizeF(2 * margin, 2 * margin)).adjusted(-1, -1, 1, 1);
}

bool PdfPage::inked(const QRectF& box) const
{
    // Grows the box outward to whole pixels, then clips it to the picture. A box wholly outside
    // leaves an empty rectangle, so the loops do not run and the answer is false.
    const QRect pixels = box.toAlignedRect() & picture.rect();
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            if (qGray(picture.pixel(x, y)) < kPdfInkLevel) {
                return true;
            }
        }
    }
    return false;
}

// Words must match whole, with case and punctuation. Runs may overlap: "a a" is found twice in "a
// a a". A text without words finds nothing.
std::vector<std::vector<PdfWord>> PdfPage::readings(const QString& text) const
{
    const QStringList wanted = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const auto length = static_cast<std::size_t>(wanted.size());
    std::vector<std::vector<PdfWord>> found;
    // Adding to `start` avoids subtracting unsigned sizes, which would wrap on a page with fewer
    // words than the text.
    for (std::size_t start = 0; length > 0 && start + length <= words.size(); ++start) {
        std::vector<PdfWord> run(words.begin() + static_cast<std::ptrdiff_t>(start),
                                 words.begin() + static_cast<std::ptrdiff_t>(start + length));
        const bool reads =
            std::equal(run.begin(), run.end(), wanted.begin(),
                       [](const PdfWord& word, const QString& expected) { return word.text == expected; });
        if (reads) {
            found.push_back(std::move(run));
        }
    }
    return found;
}

std::optional<std::vector<PdfPage>> readPdfPages(const QString& path)
{
    // The last "-" makes pdftotext write to standard output, where runPoppler() collects it.
    const auto listing = runPoppler(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    QTemporaryDir folder;
    if (!listing || !folder.isValid() ||
        !runPoppler(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-gray"),
                                                 path, folder.filePath(QStringLiteral("page"))})) {
        return std::nullopt;
    }
    std::vector<PdfPage> pages = pagesOfBoxes(QString::fromUtf8(*listing));
    // pdftoppm numbers the pictures with as many digits as the last page needs, so they sort in order.
    const QStringList pictures = QDir(folder.path()).entryList({QStringLiteral("page-*.pgm")}, QDir::Files, QDir::Name);
    // Pictures are matched to pages by index alone, so a differing count would put words on the
    // wrong picture.
    if (pages.empty() || pictures.size() != static_cast<qsizetype>(pages.size())) {
        return std::nullopt;
    }
    for (std::size_t index = 0; index < pages.size(); ++index) {
        if (!pages[index].picture.load(folder.filePath(pictures[static_cast<qsizetype>(index)]))) {
            return std::nullopt;
        }
    }
    return pages;
}

// A text that runs over from one page to the next is not found, since each page is searched alone.
std::vector<PdfReading> readingsOf(const std::vector<PdfPage>& pages, const QString& text)
{
    std::vector<PdfReading> found;
    for (std::size_t index = 0; index < pages.size(); ++index) {
        for (auto& words : pages[index].readings(text)) {
            found.push_back({index, std::move(words)});
        }
    }
    return found;
}

std::optional<QImage> colourPicture(const QString& path, std::size_t page)
{
    QTemporaryDir folder;
    // The tool counts pages from 1. With the same first and last page and -singlefile, it writes
    // exactly "page.png", without a number.
    const QString number = QString::number(page + 1);
    QImage picture;
    if (!folder.isValid() ||
        !runPoppler(QStringLiteral("pdftoppm"),
                    {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                     QStringLiteral("-f"), number, QStringLiteral("-l"), number, path,
                     folder.filePath(QStringLiteral("page"))}) ||
        !picture.load(folder.filePath(QStringLiteral("page.png")))) {
        return std::nullopt;
    }
    return picture;
}

int huedPixels(const QImage& picture, const QRectF& box)
{
    const QRect pixels = box.toAlignedRect() & picture.rect();
    int hued = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            const QColor colour = picture.pixelColor(x, y);
            // The spread between the strongest and weakest channel: (120, 120, 120) gives 0, a
            // pale (255, 240, 200) gives 55, and (250, 200, 40) gives 210, the only one of these
            // counted.
            const int chroma = std::max({colour.red(), colour.green(), colour.blue()}) -
                               std::min({colour.red(), colour.green(), colour.blue()});
            hued += chroma > 80 ? 1 : 0;
        }
    }
    return hued;
}

std::optional<std::vector<PdfPage>> readPdfPages(const QByteArray& pdf)
{
    // Must live until the inner call returns, because the folder and the file in it are deleted
    // with this object.
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("read.pdf")));
    if (!folder.isValid() || !file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size()) {
        return std::nullopt;
    }
    // Flushes what is still buffered, so the tools, which are separate processes, find the whole
    // file.
    file.close();
    return readPdfPages(file.fileName());
}

} // namespace korvane::test
