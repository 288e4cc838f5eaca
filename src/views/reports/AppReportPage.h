#pragma once

#include "services/AppReportExporter.h"

#include <QString>
#include <optional>
#include <vector>

namespace korvane {

/// One block of the printable report: a self-contained piece that pages break around. What it holds
/// is plain text; `ReportBlockView` draws it.
struct ReportPageBlock
{
    enum class Kind
    {
        /// texts: name, developer (left out when there is none), price line; with `artworkUrl`.
        header,
        /// texts: the title.
        sectionHeading,
        /// texts: label, value.
        overviewRow,
        /// texts: the paragraph.
        paragraph,
        /// texts: one per cell, with `columnWidths`.
        tableHeader,
        tableRow,
        /// texts: "version — date", then the release notes when there are any.
        version,
        /// texts: stars, title, body, "— " and the author.
        review,
        /// texts: "… " and the note.
        footnote,
        /// texts: the export line.
        footer,
    };

    Kind kind;
    std::vector<QString> texts;
    /// Overview and table rows drawn on a faint band.
    bool tinted = false;
    /// Table rows: the width of each column in points; a cell beyond them is 100 pt wide.
    std::vector<double> columnWidths;
    std::optional<std::string> artworkUrl;

    bool operator==(const ReportPageBlock&) const = default;

    /// A heading (a section's title, a table's header row) stands on the page of the block after it.
    bool keepsWithNext() const { return kind == Kind::sectionHeading || kind == Kind::tableHeader; }
};

namespace AppReportExporter {

/// The printed report as ordered blocks: header, overview, description paragraphs, purchases, price
/// history, the first ten versions, the first five reviews and a footer with the time `now`.
std::vector<ReportPageBlock> pdfPage(const Input& input, Date now = Date::now());

} // namespace AppReportExporter

} // namespace korvane
