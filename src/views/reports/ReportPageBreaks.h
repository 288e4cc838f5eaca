#pragma once

class QTextDocument;

namespace korvane::AppReportExporter {

/// Sets where the pages of the laid-out web page report break, its page size already set. Every line
/// lies whole on one page: a paragraph that runs over a page's end goes on in a new paragraph on the
/// next page, and a table row that runs over one moves whole to the next page. A heading (a title, a
/// review's title line, a table's header row) moves to the next page when the text under it starts
/// there. A page then draws only the paragraphs that lie on it: drawn from above a page's top, a
/// paragraph also writes the line before the page's first one into the page's text, unseen but found
/// by a search.
void breakReportPages(QTextDocument& document);

} // namespace korvane::AppReportExporter
