/*
 * Draws editorial story cards and measures their height. textBlocks turns a story into wrapped
 * lines with their fonts, and both cardHeight and paint work from it, so measured and drawn text
 * agree. sizeHint adds the gap and the lift margin around the card; paint starts the card inside
 * that margin and draws frame, artwork, texts and border in that order. Stories are looked up in
 * m_model by row, so the view has to show that same model, and the model has to outlive the
 * delegate.
 */
#include "views/detail/sections/EditorialStoryCardDelegate.h"

#include "app/ShownText.h"
#include "components/ItemPainting.h"
#include "components/KeyboardFocusMark.h"
#include "components/Theme.h"
#include "views/detail/sections/FeaturedStoriesModel.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <cmath>

namespace korvane {

namespace {

constexpr double kRadius = 12;
constexpr double kStoryInset = 12;
constexpr double kStoryLineGap = 3;
// 260 - 2 * 12 = 236, used both for wrapping and for drawing, so that a wrapped line fits its
// rectangle.
constexpr double kTextWidth = EditorialStoryCardDelegate::kCardWidth - 2 * kStoryInset;

QFont labelFont()
{
    return Theme::font(Theme::TextStyle::caption2, QFont::Bold);
}

QFont storyTitleFont()
{
    return Theme::font(Theme::TextStyle::callout, QFont::DemiBold);
}

QFont taglineFont()
{
    return Theme::font(Theme::TextStyle::caption);
}

bool hasText(const std::optional<std::string>& text)
{
    return text && !text->empty();
}

/// The text wrapped to the width in at most `maxLines` lines, the last one elided when more follow.
QStringList wrapped(const QString& text, const QFont& font, int maxLines)
{
    QStringList lines;
    QTextLayout layout(text, font);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A line has no extent until its width is set, so this comes before textLength and before
        // the next createLine.
        line.setLineWidth(kTextWidth);
        // The last permitted line takes all the remaining text, not just what fits, so that
        // eliding can show that more follows. With maxLines 2 this happens once one line is
        // stored; with maxLines 1 the whole text is elided at once.
        if (lines.size() == maxLines - 1) {
            lines << ItemPainting::elided(text.mid(line.textStart()).simplified(), font, kTextWidth);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

struct TextBlock
{
    QStringList lines;
    QFont font;
    /// The title is in the primary style, the kicker and tagline in the secondary one.
    bool primary = false;
};

std::vector<TextBlock> textBlocks(const EditorialStory& story)
{
    std::vector<TextBlock> blocks;
    if (hasText(story.label)) {
        blocks.push_back({wrapped(ShownText::from(*story.label), labelFont(), 1), labelFont()});
    }
    // The title is added even when it is empty, so there is at least one block; cardHeight relies
    // on that when it subtracts 1 from the unsigned count.
    blocks.push_back({wrapped(ShownText::lineFrom(story.title), storyTitleFont(), 2), storyTitleFont(), true});
    if (story.tagline) {
        blocks.push_back({wrapped(ShownText::from(*story.tagline), taglineFont(), 2), taglineFont()});
    }
    return blocks;
}

double blockHeight(const TextBlock& block)
{
    return static_cast<double>(block.lines.size()) * QFontMetricsF(block.font).lineSpacing();
}

} // namespace

EditorialStoryCardDelegate::EditorialStoryCardDelegate(const FeaturedStoriesModel& model, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_model(model)
{}

void EditorialStoryCardDelegate::setHoverProgress(std::function<double(int)> progress)
{
    m_hoverProgress = std::move(progress);
}

int EditorialStoryCardDelegate::cardHeight(const EditorialStory& story)
{
    double texts = 0;
    const auto blocks = textBlocks(story);
    for (const TextBlock& block : blocks) {
        texts += blockHeight(block);
    }
    // Gaps lie only between blocks: three blocks give 3 * 2 = 6. With 70 of text the card is 160 +
    // 24 + 70 + 6 = 260 high; a fraction is rounded up so that the text keeps its room.
    texts += kStoryLineGap * static_cast<double>(blocks.size() - 1);
    return static_cast<int>(std::ceil(kArtworkHeight + 2 * kStoryInset + texts));
}

QSize EditorialStoryCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    // The cell is 260 + 14 = 274 wide. The card starts 4 into it, which leaves 10 on its right.
    return {kCardWidth + kGap, cardHeight(m_model.story(index.row())) + 2 * kLiftMargin};
}

void EditorialStoryCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const
{
    const EditorialStory& story = m_model.story(index.row());
    // Without a progress function the cards stay in their resting look.
    const double hover = m_hoverProgress ? m_hoverProgress(index.row()) : 0.0;
    const QRectF card(option.rect.left() + kLiftMargin, option.rect.top() + kLiftMargin, kCardWidth, cardHeight(story));
    const QPalette& palette = option.palette;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const double scale = 1 + 0.015 * hover;
    // Moving the centre to the origin and back makes the card grow evenly on all sides. At full
    // hover 260 becomes 263.9, less than 2 more on each side and so within the margin of 4.
    painter->translate(card.center());
    painter->scale(scale, scale);
    painter->translate(-card.center());
    const double borderOpacity = 0.4 + 0.5 * hover;
    ItemPainting::paintCardFrame(*painter, card, kRadius, borderOpacity, 0.12 * hover, palette);

    // The artwork fills the top of the card, inside its rounded corners.
    QPainterPath shape;
    shape.addRoundedRect(card, kRadius, kRadius);
    const QRectF artwork(card.topLeft(), QSizeF(kCardWidth, kArtworkHeight));
    // This inner save limits the clip to the artwork; it is restored before the texts and borders
    // are drawn.
    painter->save();
    painter->setClipPath(shape);
    const QImage image = index.data(Qt::DecorationRole).value<QImage>();
    if (image.isNull()) {
        painter->fillRect(
            artwork, FeaturedStoriesModel::backgroundColor(story.backgroundHex).value_or(Theme::quaternary(palette)));
    } else {
        // Fill: the image covers the frame, cut to it, keeping its aspect ratio.
        const QSizeF covered = QSizeF(image.size()).scaled(artwork.size(), Qt::KeepAspectRatioByExpanding);
        // A 400 by 400 image becomes 260 by 260 for the 260 by 160 frame, and centring it cuts 50
        // off at the top and at the bottom.
        QRectF target(QPointF(), covered);
        target.moveCenter(artwork.center());
        // Intersecting keeps the rounded clip set above; replacing it would give the artwork
        // square corners.
        painter->setClipRect(artwork, Qt::IntersectClip);
        painter->drawImage(target, image);
    }
    painter->restore();

    double y = artwork.bottom() + kStoryInset;
    const auto blocks = textBlocks(story);
    for (const TextBlock& block : blocks) {
        painter->setFont(block.font);
        painter->setPen(block.primary ? Theme::primary(palette) : Theme::secondary(palette));
        const double line = QFontMetricsF(block.font).lineSpacing();
        for (const QString& text : block.lines) {
            painter->drawText(QRectF(card.left() + kStoryInset, y, kTextWidth, line), Qt::AlignLeft | Qt::AlignVCenter,
                              text);
            y += line;
        }
        y += kStoryLineGap;
    }

    painter->setPen(QPen(Theme::withOpacity(Theme::separator(palette), borderOpacity), 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), kRadius - 0.5, kRadius - 0.5);
    if (KeyboardFocusMark::isShownOn(option)) {
        painter->setPen(QPen(palette.color(QPalette::Highlight), 2));
        painter->drawRoundedRect(card.adjusted(1, 1, -1, -1), kRadius - 1, kRadius - 1);
    }
    painter->restore();
}

} // namespace korvane
