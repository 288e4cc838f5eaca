#pragma once

#include "components/PaginatedPDF.h"
#include "services/AppReportExporter.h"
#include "views/reports/AppReportPage.h"

#include <QByteArray>
#include <QPageSize>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace korvane {
class ImageLoader;
} // namespace korvane

namespace korvane::AppReportExporter {

/// The blank border of the report file on every side, in points.
inline constexpr double kFileMargin = 40;
/// The blank border of the printed report page on every side, in points.
inline constexpr double kPrintMargin = 36;

/// The paper of the system's print settings: the default printer's, else the locale's (US Letter where
/// the locale measures in inches, A4 elsewhere).
QPageSize defaultPaperSize();

/// The report file's pages: the paper as it is, with the file margin.
PaginatedPDF::Geometry fileGeometry(const QPageSize& paper);

/// The printed pages: the paper turned portrait (its shorter side across), with the print margin.
PaginatedPDF::Geometry printGeometry(QSizeF paperPoints);

/// The web page report laid out as rich text on the pages of a PDF file. Pages break between lines.
/// Nothing when the paper leaves no room for it.
std::optional<QByteArray> pdf(const Input& input, const QPageSize& paper = defaultPaperSize(), Date now = Date::now());

/// The printable report page laid out at a width, ready to flow onto pages: it owns the views that
/// draw its blocks, so it must outlive every drawing of them. The icon is the one `images` holds.
class LaidOutReportPage
{
public:
    LaidOutReportPage(const std::vector<ReportPageBlock>& blocks, double width, ImageLoader& images);
    ~LaidOutReportPage();
    LaidOutReportPage(const LaidOutReportPage&) = delete;
    LaidOutReportPage& operator=(const LaidOutReportPage&) = delete;

    const std::vector<PaginatedPDF::Block>& blocks() const { return m_blocks; }

private:
    std::vector<std::unique_ptr<QWidget>> m_views;
    std::vector<PaginatedPDF::Block> m_blocks;
};

/// The printable report page drawn onto PDF pages, each block laid out at the printable width.
std::optional<QByteArray> renderPage(const std::vector<ReportPageBlock>& blocks, const PaginatedPDF::Geometry& geometry,
                                     ImageLoader& images);

} // namespace korvane::AppReportExporter
