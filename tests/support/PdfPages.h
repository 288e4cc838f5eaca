#pragma once

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>
#include <vector>

namespace korvane::test {

/// One word of a page's text as a PDF reader extracts it, with its box in points from the page's
/// top-left corner.
struct PdfWord
{
    QString text;
    QRectF box;
};

/// One page of a written PDF as a reader sees it: its size in points, the words of its text and its
/// picture in grey at 72 dots per inch, one pixel a point.
struct PdfPage
{
    QSizeF size;
    std::vector<PdfWord> words;
    QImage picture;

    /// The page inside its margin (in points), a point wider on each side for a glyph's overhang.
    QRectF printable(double margin) const;
    /// Whether something dark is drawn inside the box (not the white paper nor a faint band).
    bool inked(const QRectF& box) const;
    /// Each run of consecutive words of the text that reads `text`, in reading order.
    std::vector<std::vector<PdfWord>> readings(const QString& text) const;
};

/// The pages of the PDF file, their text read by pdftotext and their pictures drawn by pdftoppm
/// (poppler-utils); nothing when a tool is missing or fails.
std::optional<std::vector<PdfPage>> readPdfPages(const QString& path);

/// `readPdfPages` of a PDF held in memory (written to a temporary file for the tools).
std::optional<std::vector<PdfPage>> readPdfPages(const QByteArray& pdf);

/// Where a text is read in a PDF: the page's index and the words that read it.
struct PdfReading
{
    std::size_t page = 0;
    std::vector<PdfWord> words;
};

/// Every place on any page where the words read `text`, page by page.
std::vector<PdfReading> readingsOf(const std::vector<PdfPage>& pages, const QString& text);

/// The PDF's page numbered `page` from 0 drawn in colour at 72 dots per inch, one pixel a point; nothing
/// when pdftoppm (poppler-utils) cannot draw it.
std::optional<QImage> colourPicture(const QString& path, std::size_t page);

/// How many pixels of the picture inside the box (in points) are of a clear hue rather than a grey, as
/// an emoji's are.
int huedPixels(const QImage& picture, const QRectF& box);

} // namespace korvane::test
