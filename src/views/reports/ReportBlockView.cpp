/*
 * Turns one report block into a small widget tree of labels, rules and an icon, laid out once in
 * the constructor. The constructor sets the light palette, then picks one build method by the
 * block's kind, and that method installs the layout and fills it from the block's texts by
 * position. The labels take their colours from the palette of the block at that moment, so the
 * palette has to come first. The block itself is not kept: just the tint and the bottom rule are
 * remembered, for paintEvent to draw behind the labels.
 */
#include "views/reports/ReportBlockView.h"

#include "app/ImageLoader.h"
#include "components/AppArtwork.h"
#include "components/PaginatedPDF.h"
#include "components/Theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>
#include <numeric>

namespace korvane {

namespace {

using BlockKind = ReportPageBlock::Kind;

enum class ReportTone
{
    primary,
    secondary,
    tertiary,
    orange,
};

constexpr int kRowInset = 4;
constexpr int kReportRowGap = 8;
// Stands in for the width of a cell that has no entry of its own in the block's column widths.
constexpr double kDefaultColumn = 100;
constexpr double kTintOpacity = 0.035;
constexpr double kReportIconSide = 56;

QColor toneColor(ReportTone tone, const QPalette& palette)
{
    switch (tone) {
    case ReportTone::secondary:
        return Theme::secondary(palette);
    case ReportTone::tertiary:
        return Theme::tertiary(palette);
    case ReportTone::orange:
        return Theme::orange(palette);
    // Primary leaves the switch instead of returning, so the function still ends in a colour for a
    // value outside the enum.
    case ReportTone::primary:
        break;
    }
    return Theme::primary(palette);
}

/// A wrapping plain-text label at a print size in points.
QLabel* label(const QString& text, int size, QFont::Weight weight, ReportTone tone, QWidget* parent)
{
    auto* view = new QLabel(parent);
    view->setTextFormat(Qt::PlainText);
    view->setText(text);
    view->setWordWrap(true);
    view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont font = QApplication::font();
    // Pixels, not points: the layout counts one pixel as one point of the page, and a point size
    // would be scaled by the screen's resolution.
    font.setPixelSize(size);
    font.setWeight(weight);
    view->setFont(font);
    // The copy starts from the parent's palette, so a label keeps the light colours of its block
    // even when the application runs in a dark theme.
    QPalette palette = parent->palette();
    palette.setColor(QPalette::WindowText, toneColor(tone, palette));
    view->setPalette(palette);
    return view;
}

/// A full-width hairline in the separator colour.
class Rule : public QWidget
{
public:
    explicit Rule(QWidget* parent)
        : QWidget(parent)
    {
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::separator(palette()));
    }
};

/// The app icon as the image loader holds it now, else the placeholder.
class ReportIcon : public QWidget
{
public:
    ReportIcon(std::optional<std::string> url, ImageLoader& images, QWidget* parent)
        : QWidget(parent)
        , m_url(std::move(url))
        , m_images(images)
    {
        setFixedSize(static_cast<int>(kReportIconSide), static_cast<int>(kReportIconSide));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        std::optional<QImage> image;
        // The lookup is made at each paint, so an icon that reaches the cache after this widget
        // was built is still drawn at the next paint. The device pixel ratio is part of the
        // request, so the same icon can have another URL on a denser screen.
        if (const auto sized = AppArtwork::sizedUrl(m_url, kReportIconSide, devicePixelRatioF())) {
            image = m_images.cachedImage(*sized);
        }
        AppArtwork::paint(painter, QRectF(0, 0, kReportIconSide, kReportIconSide), image ? &*image : nullptr,
                          palette());
    }

private:
    std::optional<std::string> m_url;
    ImageLoader& m_images;
};

// Installs the layout on `parent` with no margins; callers that want some set them afterwards. A
// widget takes only one layout, so each build method may run once per view.
QVBoxLayout* reportColumn(QWidget* parent, int spacing)
{
    auto* layout = new QVBoxLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

ReportBlockView::ReportBlockView(const ReportPageBlock& block, double width, ImageLoader& images, QWidget* parent)
    : QWidget(parent)
    , m_images(images)
    , m_tinted(block.tinted)
    , m_bottomRule(block.kind == BlockKind::tableHeader)
{
    // Must stay ahead of the build calls: label() reads this palette to work out its text colours,
    // and a later change would not reach colours already set.
    setPalette(PaginatedPDF::lightPalette());
    switch (block.kind) {
    case BlockKind::header:
        buildHeader(block);
        break;
    case BlockKind::sectionHeading:
        buildHeading(block);
        break;
    case BlockKind::overviewRow:
        buildOverviewRow(block);
        break;
    case BlockKind::tableHeader:
    case BlockKind::tableRow:
        buildTableRow(block, width);
        break;
    case BlockKind::version:
        buildVersion(block);
        break;
    case BlockKind::review:
        buildReview(block);
        break;
    case BlockKind::paragraph:
    case BlockKind::footnote:
    case BlockKind::footer:
        buildSingleText(block);
        break;
    }
}

std::vector<int> ReportBlockView::cellWidths(const ReportPageBlock& block, double width)
{
    std::vector<double> columns;
    // Gives one width per text, not per column, so that buildTableRow can index the result with
    // the text's index.
    for (std::size_t index = 0; index < block.texts.size(); ++index) {
        columns.push_back(index < block.columnWidths.size() ? block.columnWidths[index] : kDefaultColumn);
    }
    // Insets at both sides and a gap after every cell, the last one before the empty space.
    const double fixed = 2 * kRowInset + kReportRowGap * static_cast<double>(columns.size());
    const double cells = std::accumulate(columns.begin(), columns.end(), 0.0);
    // Three columns of 100 on a width of 300 have 8 + 24 = 32 fixed, and 332 is too wide, so the
    // factor is 268 / 300, about 0.893, and each cell gets 89. A row that fits keeps factor 1 and
    // is never stretched. When the fixed part alone exceeds the width the cells shrink to 0, and
    // the test for cells > 0 avoids a division by zero.
    const double factor = cells > 0 && fixed + cells > width ? std::max(0.0, width - fixed) / cells : 1.0;
    std::vector<int> widths;
    for (const double column : columns) {
        // Rounding down keeps the sum within the page; rounding to nearest could push the row a
        // pixel or more past it.
        widths.push_back(static_cast<int>(std::floor(column * factor)));
    }
    return widths;
}

void ReportBlockView::buildHeader(const ReportPageBlock& block)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 6);
    row->setSpacing(12);
    row->addWidget(new ReportIcon(block.artworkUrl, m_images, this), 0, Qt::AlignTop);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    const std::size_t count = block.texts.size();
    for (std::size_t index = 0; index < count; ++index) {
        const bool isName = index == 0;
        // The last text is styled as the price only when it is not also the first: of three texts
        // the second is a grey line and the third the price, while a single text is just the name.
        const bool isPrice = index + 1 == count && index > 0;
        if (isPrice) {
            lines->addSpacing(2);
        }
        lines->addWidget(isName    ? label(block.texts[index], 19, QFont::Bold, ReportTone::primary, this)
                         : isPrice ? label(block.texts[index], 10, QFont::Medium, ReportTone::primary, this)
                                   : label(block.texts[index], 10, QFont::Normal, ReportTone::secondary, this));
    }
    row->addLayout(lines, 1);
}

void ReportBlockView::buildHeading(const ReportPageBlock& block)
{
    auto* layout = reportColumn(this, 5);
    layout->setContentsMargins(0, 14, 0, 4);
    layout->addWidget(label(block.texts.at(0), 13, QFont::DemiBold, ReportTone::primary, this));
    layout->addWidget(new Rule(this));
}

void ReportBlockView::buildOverviewRow(const ReportPageBlock& block)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kRowInset, kRowInset, kRowInset, kRowInset);
    row->setSpacing(kReportRowGap);
    QLabel* name = label(block.texts.at(0), 10, QFont::Normal, ReportTone::secondary, this);
    // The same name width in every overview row lines the values up in one column, though each row
    // is a widget of its own.
    name->setFixedWidth(130);
    row->addWidget(name, 0, Qt::AlignTop);
    row->addWidget(label(block.texts.at(1), 10, QFont::Normal, ReportTone::primary, this), 1, Qt::AlignTop);
}

void ReportBlockView::buildTableRow(const ReportPageBlock& block, double width)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kRowInset, kRowInset, kRowInset, kRowInset);
    row->setSpacing(kReportRowGap);
    const bool isHeader = block.kind == BlockKind::tableHeader;
    // Every row works out its widths alone, so the header and the rows of a table line up only if
    // they carry the same column widths, the same number of texts and the same `width`.
    const auto widths = cellWidths(block, width);
    for (std::size_t index = 0; index < block.texts.size(); ++index) {
        QLabel* cell = isHeader ? label(block.texts[index], 10, QFont::Medium, ReportTone::secondary, this)
                                : label(block.texts[index], 10, QFont::Normal, ReportTone::primary, this);
        cell->setFixedWidth(widths[index]);
        row->addWidget(cell, 0, Qt::AlignTop);
    }
    // Takes up what the fixed cells leave over, so they stay packed to the left instead of being
    // spread across the page.
    row->addStretch(1);
}

void ReportBlockView::buildVersion(const ReportPageBlock& block)
{
    auto* layout = reportColumn(this, 1);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(label(block.texts.at(0), 10, QFont::DemiBold, ReportTone::primary, this));
    // The second line is optional; without it the version's heading stands alone.
    if (block.texts.size() > 1) {
        layout->addWidget(label(block.texts[1], 9, QFont::Normal, ReportTone::secondary, this));
    }
}

void ReportBlockView::buildReview(const ReportPageBlock& block)
{
    auto* layout = reportColumn(this, 2);
    layout->setContentsMargins(0, 0, 0, 9);
    auto* top = new QHBoxLayout;
    top->setSpacing(5);
    QLabel* stars = label(block.texts.at(0), 9, QFont::Normal, ReportTone::orange, this);
    // The stars stay on one line, and the title beside them takes the remaining width and wraps
    // there.
    stars->setWordWrap(false);
    top->addWidget(stars, 0, Qt::AlignVCenter);
    top->addWidget(label(block.texts.at(1), 10, QFont::DemiBold, ReportTone::primary, this), 1, Qt::AlignVCenter);
    layout->addLayout(top);
    layout->addWidget(label(block.texts.at(2), 9, QFont::Normal, ReportTone::primary, this));
    layout->addWidget(label(block.texts.at(3), 8, QFont::Normal, ReportTone::secondary, this));
}

void ReportBlockView::buildSingleText(const ReportPageBlock& block)
{
    auto* layout = reportColumn(this, 0);
    switch (block.kind) {
    case BlockKind::paragraph:
        layout->setContentsMargins(0, 0, 0, 6);
        layout->addWidget(label(block.texts.at(0), 10, QFont::Normal, ReportTone::primary, this));
        break;
    case BlockKind::footnote:
        layout->setContentsMargins(0, 2, 0, 0);
        layout->addWidget(label(block.texts.at(0), 9, QFont::Normal, ReportTone::tertiary, this));
        break;
    // The constructor sends only paragraphs, footnotes and footers here, so this branch is the
    // footer.
    default:
        layout->setContentsMargins(0, 18, 0, 0);
        layout->addWidget(label(block.texts.at(0), 8, QFont::Normal, ReportTone::tertiary, this));
        break;
    }
}

void ReportBlockView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_tinted) {
        // Black at an opacity of 0.035 is an alpha of 8.925, rounded to 9 of 255. Child widgets
        // paint after their parent, so the tint lies under the text.
        painter.fillRect(rect(), QColor(0, 0, 0, static_cast<int>(std::round(255 * kTintOpacity))));
    }
    if (m_bottomRule) {
        // The rule covers the last pixel row inside the widget, so it adds nothing to the block's
        // height.
        painter.fillRect(QRect(0, height() - 1, width(), 1), Theme::separator(palette()));
    }
}

} // namespace korvane
