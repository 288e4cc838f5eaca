/*
 * Builds the comparison as a single white widget of fixed width for the PDF: a heading, the count
 * line, a bold note when something failed, the paper form of the table and a dated footer. The
 * constructor does all the work, stacking the parts from top to bottom. The palette has to be set
 * first, as the heading, note and footer take their colours from it.
 */
#include "views/compare/ComparePrintView.h"

#include "components/DateTimeText.h"
#include "components/PaginatedPDF.h"
#include "components/Theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace korvane {

namespace {

QLabel* line(const QString& text, const QFont& font, QColor color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

} // namespace

ComparePrintView::ComparePrintView(CompareTable::Content content, Date exportedAt, ImageLoader& loader,
                                   const QString& failures, QWidget* parent)
    : QWidget(parent)
{
    setPalette(PaginatedPDF::lightPalette());
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    const QPalette& colors = palette();
    // A copy, because the content is moved into the table below while the width still needs the
    // number of entries.
    const auto entries = content.entries;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(0);
    column->addWidget(line(tr("App Comparison"), Theme::fixedFont(22, QFont::Bold), Theme::primary(colors), this));
    QLabel* count = line(subtitle(entries), Theme::fixedFont(11), Theme::secondary(colors), this);
    count->setContentsMargins(0, 0, 0, 14);
    column->addWidget(count);
    if (!failures.isEmpty()) {
        QLabel* missing = line(tr("Could not be loaded:") + u'\n' + failures, Theme::fixedFont(11, QFont::Bold),
                               Theme::primary(colors), this);
        missing->setWordWrap(true);
        missing->setContentsMargins(0, 0, 0, 14);
        column->addWidget(missing);
    }
    content.isLoadingPurchases = false;
    column->addWidget(new CompareTable(CompareTable::Medium::paper, std::move(content), loader, this));
    QLabel* footer = line(tr("Exported from Korvane on %1.").arg(abbreviatedDateTimeText(exportedAt)),
                          Theme::fixedFont(9), Theme::tertiary(colors), this);
    footer->setContentsMargins(0, 18, 0, 0);
    column->addWidget(footer);
    // The 40 is the left and right margin of 20 each, so the table keeps its full fixed width: two
    // apps give the label width, two column widths and 40.
    setFixedWidth(static_cast<int>(CompareTable::kLabelWidth +
                                   CompareTable::kColumnWidth * static_cast<double>(entries.size()) + 40));
}

QString ComparePrintView::subtitle(const std::vector<CompareEntry>& entries)
{
    const auto count = static_cast<int>(entries.size());
    const QString storefronts = CompareExporter::storefrontLine(entries);
    // Both texts go into one arg call, so a percent sign in the storefront line is not taken for a
    // placeholder.
    return count == 1 ? tr("1 app · %1").arg(storefronts) : tr("%1 apps · %2").arg(QString::number(count), storefronts);
}

} // namespace korvane
