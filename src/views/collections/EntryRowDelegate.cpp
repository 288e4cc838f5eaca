/*
 * Measures, paints and edits the rows of the entry list. geometry() decides where the parts of a
 * row lie, and measuring, painting, placing the editor and the tooltip all go through it with the
 * note's preview, so a change there moves them together. Typing runs from the editor's textChanged
 * through commitData and setModelData() into the model, and setEditorData() brings the model's
 * text back. Painting casts the index's model to CollectionEntriesModel, so the list must use that
 * model directly, with no proxy between.
 */
#include "views/collections/EntryRowDelegate.h"

#include "components/AppArtwork.h"
#include "components/ItemPainting.h"
#include "components/KeyboardFocusMark.h"
#include "components/OwnedBadge.h"
#include "components/PlatformPicker.h"
#include "components/Symbols.h"
#include "components/Theme.h"
#include "views/collections/CollectionEntriesModel.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QToolTip>
#include <cmath>

namespace korvane {

namespace {

constexpr double kEntryPadding = 10;
constexpr double kEntryIconSide = 40;
// 52 pixels from the card's inner edge, which puts the note under the name: paint() starts the
// name 12 past the 40-pixel icon.
constexpr double kNoteIndent = kEntryIconSide + 12;
constexpr double kTrashSide = 20;

QFont noteFont()
{
    return Theme::font(Theme::TextStyle::caption);
}

// The note's height: its wrapped lines, one to four of them.
double noteHeight(const QString& note, double width)
{
    const QFontMetricsF metrics(noteFont());
    // An empty note is measured as one line, for the placeholder. The width is kept at 1 or more
    // because a very narrow row passes in -8.
    const QRectF bounds = metrics.boundingRect(QRectF(0, 0, std::max(1.0, width), 1e6), Qt::TextWordWrap,
                                               note.isEmpty() ? QStringLiteral("x") : note);
    // The 0.01 absorbs rounding: at a spacing of 16, a height of 32.0001 gives 1.99 and so 2
    // lines, where a bare ceil would give 3.
    const int lines = std::clamp(static_cast<int>(std::ceil(bounds.height() / metrics.lineSpacing() - 0.01)), 1,
                                 EntryRowDelegate::kMostNoteLines);
    return lines * metrics.lineSpacing() + 12;
}

} // namespace

EntryRowDelegate::EntryRowDelegate(QListView& list)
    : QStyledItemDelegate(&list)
    , m_list(list)
{}

// The parts inside the card hang from the row's top and take their width from the row's. At x 0
// and 400 wide, the inner area runs from 10 to 390, the trash from 370 to 390 and the link from 10
// to 358, 348 wide; the note starts at 62 and is 296 wide. Its text is measured at 288, the width
// left by paint()'s insets of 4.
EntryRowDelegate::Geometry EntryRowDelegate::geometry(const QRect& rowRect, const QString& notePreview)
{
    Geometry parts;
    parts.card = QRectF(rowRect).adjusted(0, 0, 0, -kSpacing);
    const QRectF inner = parts.card.adjusted(kEntryPadding, kEntryPadding, -kEntryPadding, -kEntryPadding);
    parts.trash = QRectF(inner.right() - kTrashSide, inner.top(), kTrashSide, kTrashSide);
    const double leftWidth = std::max(0.0, parts.trash.left() - 12 - inner.left());
    parts.link = QRectF(inner.left(), inner.top(), leftWidth, kEntryIconSide);
    parts.icon = QRectF(inner.left(), inner.top(), kEntryIconSide, kEntryIconSide);
    const double noteWidth = std::max(0.0, leftWidth - kNoteIndent);
    parts.note =
        QRectF(inner.left() + kNoteIndent, parts.link.bottom() + 4, noteWidth, noteHeight(notePreview, noteWidth - 8));
    return parts;
}

QSize EntryRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    // The height of 1000 doesn't affect the result, as the note's bottom depends on the row's top
    // and width. A one-line note at a spacing of 16 is 28 high and ends at 82, so the row is 92
    // plus kSpacing.
    const int width = m_list.viewport()->width();
    const Geometry parts =
        geometry(QRect(0, 0, width, 1000), index.data(CollectionEntriesModel::NotePreviewRole).toString());
    return {width, static_cast<int>(std::ceil(parts.note.bottom() + kEntryPadding + kSpacing))};
}

void EntryRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = static_cast<const CollectionEntriesModel*>(index.model());
    const CollectionEntry& entry = model->record(index.row());
    const QPalette& palette = option.palette;
    const QString note = index.data(CollectionEntriesModel::NotePreviewRole).toString();
    const Geometry parts = geometry(option.rect, note);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    QPainterPath card;
    card.addRoundedRect(parts.card.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter->fillPath(card, Theme::secondaryBackground(palette));
    if (KeyboardFocusMark::isShownOn(option)) {
        painter->setPen(QPen(palette.color(QPalette::Highlight), 2));
        painter->drawPath(card);
    }
    const QImage image = index.data(CollectionEntriesModel::ArtworkRole).value<QImage>();
    AppArtwork::paint(*painter, parts.icon, image.isNull() ? nullptr : &image, palette);

    // The name line: name, owned mark, platform symbol, then the time since it was added at the end.
    const double left = parts.icon.right() + 12;
    const double right = parts.link.right();
    const QFont nameFont = Theme::font(Theme::TextStyle::callout, QFont::Medium);
    const QFont smallFont = Theme::font(Theme::TextStyle::caption2);
    const QFontMetricsF nameMetrics(nameFont);
    const QString added = index.data(CollectionEntriesModel::AddedAtRole).toString();
    const double addedWidth = QFontMetricsF(smallFont).horizontalAdvance(added);
    const bool owned = index.data(CollectionEntriesModel::OwnedRole).toBool();
    // Width kept free for the marks behind the name: the badge with its gap of 6 when owned, then
    // the 10-pixel platform symbol and a gap of 6. The name is elided to what remains.
    const double marks = OwnedBadge::width(owned) + (owned ? 6 : 0) + 10 + 6;
    const double nameWidth = std::max(0.0, right - left - addedWidth - 12 - marks);
    const QString name = ItemPainting::elided(QString::fromStdString(entry.name), nameFont, nameWidth);
    const double lineHeight = nameMetrics.height();
    const bool hasSeller = entry.sellerName.has_value();
    const double nameTop = hasSeller ? parts.link.top() + 2 : parts.link.center().y() - lineHeight / 2;
    const QRectF nameRect(left, nameTop, nameWidth, lineHeight);
    painter->setFont(nameFont);
    painter->setPen(Theme::primary(palette));
    painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter, name);
    double x = left + nameMetrics.horizontalAdvance(name) + 6;
    if (owned) {
        OwnedBadge::paint(
            *painter, QRectF(x, nameRect.center().y() - OwnedBadge::kSide / 2, OwnedBadge::kSide, OwnedBadge::kSide),
            palette);
        x += OwnedBadge::kSide + 6;
    }
    Symbols::paint(*painter, PlatformPicker::optionSymbol(entry.platform()),
                   QRectF(x, nameRect.center().y() - 5, 10, 10), Theme::tertiary(palette));
    // The smallest text of the row: the faintest level would leave its thin strokes short of 4.5:1.
    painter->setFont(smallFont);
    painter->setPen(Theme::secondary(palette));
    painter->drawText(QRectF(right - addedWidth, nameRect.top(), addedWidth, lineHeight),
                      Qt::AlignRight | Qt::AlignVCenter, added);
    if (hasSeller) {
        const QFont captionFont = Theme::font(Theme::TextStyle::caption);
        painter->setFont(captionFont);
        painter->setPen(Theme::secondary(palette));
        painter->drawText(QRectF(left, nameRect.bottom() + 2, right - left, QFontMetricsF(captionFont).height()),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          ItemPainting::elided(QString::fromStdString(*entry.sellerName), captionFont, right - left));
    }

    // The note, or its placeholder, where the editor opens.
    const bool editing = m_list.indexWidget(index) != nullptr;
    // An open editor lies over this spot, so the text beneath isn't painted as well.
    if (!editing) {
        painter->setFont(noteFont());
        painter->setPen(note.isEmpty() ? Theme::tertiary(palette) : Theme::primary(palette));
        painter->save();
        // The preview may still wrap to more lines than noteHeight() allows, as one long paragraph
        // does; the rest is cut off here.
        painter->setClipRect(parts.note);
        painter->drawText(parts.note.adjusted(4, 4, -4, -4), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                          note.isEmpty() ? tr("Add a note…") : note);
        painter->restore();
    }
    // A 16-pixel symbol centred in the 20-pixel square that geometry() gives and helpEvent()
    // tests.
    Symbols::paint(*painter, QStringLiteral("trash"), parts.trash.adjusted(2, 2, -2, -2), Theme::tertiary(palette));
    painter->restore();
}

QWidget* EntryRowDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* editor = new QPlainTextEdit(parent);
    editor->setObjectName(QStringLiteral("noteEditor"));
    editor->setAccessibleName(tr("Note"));
    editor->setPlaceholderText(tr("Add a note…"));
    editor->setFont(noteFont());
    editor->setFrameShape(QFrame::StyledPanel);
    editor->setTabChangesFocus(true);
    editor->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    editor->document()->setDocumentMargin(3);
    // Each keystroke reaches the model, which keeps it until it is saved.
    connect(editor, &QPlainTextEdit::textChanged, this,
            [this, editor] { emit const_cast<EntryRowDelegate*>(this)->commitData(editor); });
    return editor;
}

void EntryRowDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* text = static_cast<QPlainTextEdit*>(editor);
    // The whole note, not the preview: each change is written back, so a shortened text would
    // replace the full one.
    const QString note = index.data(CollectionEntriesModel::NoteRole).toString();
    // Writing the same text again would throw the cursor to the end at each keystroke, because the
    // view refreshes an open editor when the model announces a change.
    if (text->toPlainText() != note) {
        text->setPlainText(note);
        text->moveCursor(QTextCursor::End);
    }
}

void EntryRowDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    model->setData(index, static_cast<QPlainTextEdit*>(editor)->toPlainText(), CollectionEntriesModel::NoteRole);
}

void EntryRowDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const
{
    // Uses the preview, like paint(), so that the editor covers the painted note even when the
    // full text is longer; toAlignedRect() rounds outwards to whole pixels.
    editor->setGeometry(
        geometry(option.rect, index.data(CollectionEntriesModel::NotePreviewRole).toString()).note.toAlignedRect());
}

bool EntryRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                 const QModelIndex& index)
{
    const Geometry parts = geometry(option.rect, index.data(CollectionEntriesModel::NotePreviewRole).toString());
    if (parts.trash.contains(event->pos())) {
        QToolTip::showText(event->globalPos(), tr("Remove from collection"), view);
        return true;
    }
    // Outside the trash square a tooltip still open is closed, so it doesn't linger when the
    // pointer moves along the row.
    QToolTip::hideText();
    return false;
}

} // namespace korvane
