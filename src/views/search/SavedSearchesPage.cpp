/*
 * Shows presets and saved searches as painted cards in one list, and runs, hides or deletes them.
 * The list has two sources, the live query on the store and the hidden-presets default; a change
 * in either leads to showContent(), which refills the model and picks the loading, list or failure
 * view. Clicks, keys and the context menu lead to actions that write to the defaults, the store's
 * worker or the app state. These actions never edit the model themselves: the list catches up
 * through the change signals.
 */
#include "views/search/SavedSearchesPage.h"

#include "app/AppDefaults.h"
#include "app/AppState.h"
#include "app/LiveQuery.h"
#include "app/ShownText.h"
#include "app/StoreWorker.h"
#include "components/Contrast.h"
#include "components/ItemPainting.h"
#include "components/KeyboardFocusMark.h"
#include "components/LibraryReadFailureView.h"
#include "components/RecordListLayout.h"
#include "components/StoreLoadingView.h"
#include "components/Theme.h"
#include "components/TintedSymbol.h"
#include "models/NewestFirst.h"
#include "platform/ModelContext.h"
#include "platform/RecordGone.h"
#include "platform/SettingsKeys.h"
#include "platform/UserDefaults.h"
#include "views/search/SavedSearchesModel.h"

#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace korvane {

namespace {

using SavedKind = SavedSearchesModel::Kind;

// The kind travels through the model as an int. An index without data reads as 0, which is the
// header kind.
SavedKind savedKindOf(const QModelIndex& index)
{
    return static_cast<SavedKind>(index.data(SavedSearchesModel::KindRole).toInt());
}

// Used by both sizeHint() and paint(): the height reserved for a card and the inset of its content
// have to agree.
constexpr int kCardPadding = 12;
constexpr int kSavedPadding = 10;

} // namespace

// Measures each row with the same fonts and margins that paint() draws with. A change to a font or
// an offset in one has to be made in the other, or text is cut off or sits off centre.
QSize SavedSearchCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The floor of 200 keeps the note from being wrapped into a tall, narrow column when the
    // option's rectangle has little or no width.
    const int width = std::max(option.rect.width(), 200);
    switch (savedKindOf(index)) {
    case SavedKind::header:
        // The 6 extra pixels are the gap above the header text, which paint() skips by moving the
        // top edge down by 6.
        return {width, QFontMetrics(Theme::font(Theme::TextStyle::subheadline, QFont::DemiBold)).height() + 6};
    case SavedKind::restore:
        return {width, QFontMetrics(Theme::font(Theme::TextStyle::caption)).height() + 4};
    case SavedKind::note: {
        const QFontMetrics metrics(Theme::font(Theme::TextStyle::callout));
        // Only the width limits the wrapping; the height of 10000 is just room enough for the text
        // to be measured whole.
        const QRect bounds =
            metrics.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, index.data(Qt::DisplayRole).toString());
        // Four pixels above and four below, as paint() insets the note.
        return {width, bounds.height() + 8};
    }
    case SavedKind::preset:
    case SavedKind::saved: {
        const int padding = savedKindOf(index) == SavedKind::preset ? kCardPadding : kSavedPadding;
        const int lines = QFontMetrics(Theme::font(Theme::TextStyle::callout, QFont::Medium)).height() +
                          QFontMetrics(Theme::font(Theme::TextStyle::caption)).height() + 2;
        // The content is at least 28 high, so that the symbols, 22 and 26 pixels, fit even with
        // small fonts. With text lines of 16 and 13 the block is 31, which makes a preset card 31
        // + 24 = 55 high and a saved one 31 + 20 = 51.
        return {width, std::max(lines, 28) + 2 * padding};
    }
    }
    // Reached only by a value outside the enum; every named kind has returned above.
    return {width, 20};
}

void SavedSearchCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    // The headers and the note are no items: they read as the page's text all the same.
    const QPalette palette = ItemPainting::rowPalette(option);
    const QRect rect = option.rect;
    const QString title = index.data(Qt::DisplayRole).toString();
    // The view uses one painter for many rows, so the fonts, pens and brush set below have to be
    // undone by the restore() at the end. No case may return early.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    switch (savedKindOf(index)) {
    case SavedKind::header:
        painter->setFont(Theme::font(Theme::TextStyle::subheadline, QFont::DemiBold));
        painter->setPen(Theme::secondary(palette));
        painter->drawText(rect.adjusted(0, 6, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, title);
        break;
    case SavedKind::restore:
        painter->setFont(Theme::font(Theme::TextStyle::caption));
        painter->setPen(palette.color(QPalette::Link));
        painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, title);
        if (KeyboardFocusMark::isShownOn(option)) {
            painter->setPen(QPen(palette.color(QPalette::Highlight), 1));
            // A one-pixel outline extends one pixel past the rectangle's width and height, so both
            // are cut by one to keep the right and bottom edges inside the row.
            painter->drawRect(rect.adjusted(0, 0, -1, -1));
        }
        break;
    case SavedKind::note:
        painter->setFont(Theme::font(Theme::TextStyle::callout));
        painter->setPen(Theme::secondary(palette));
        painter->drawText(rect.adjusted(0, 4, 0, -4), Qt::AlignLeft | Qt::TextWordWrap, title);
        break;
    case SavedKind::preset:
    case SavedKind::saved: {
        const bool isPreset = savedKindOf(index) == SavedKind::preset;
        QPainterPath card;
        card.addRoundedRect(QRectF(rect), 10, 10);
        QColor face = Theme::secondaryBackground(palette);
        if (option.state & QStyle::State_MouseOver) {
            // A factor below 100 makes darker() lighten: 80 brightens the card on a dark theme,
            // while 104 dims it slightly on a light one. Hover therefore moves away from the
            // background in both.
            face = face.darker(Theme::isDark(palette) ? 80 : 104);
        }
        painter->fillPath(card, face);
        if (KeyboardFocusMark::isShownOn(option)) {
            painter->setPen(QPen(palette.color(QPalette::Highlight), 2));
            painter->drawPath(card);
        }
        const int padding = isPreset ? kCardPadding : kSavedPadding;
        QRect content = rect.adjusted(padding, padding, -padding, -padding);
        const QColor tint = isPreset ? Theme::green(palette) : Theme::blue(palette);
        const int symbolSize = isPreset ? 22 : 26;
        const int symbolWidth = isPreset ? 28 : symbolSize;
        // Centres the symbol in its slot: a preset's 22 pixels in 28 leave 3 on the left, while a
        // saved search's circle fills its 26 and starts at the edge.
        const QPoint symbolAt(content.left() + (symbolWidth - symbolSize) / 2, content.center().y() - symbolSize / 2);
        const qreal ratio = painter->device()->devicePixelRatioF();
        if (isPreset) {
            painter->drawPixmap(
                symbolAt, tintedSymbol(index.data(SavedSearchesModel::SymbolRole).toString(), tint, symbolSize, ratio));
        } else {
            // A filled circle with the glass cut out in white: one tint cannot draw both. The circle
            // takes the shade of the tint that the white glass stands out from, light or dark.
            painter->setPen(Qt::NoPen);
            painter->setBrush(Theme::faceUnder(tint, Qt::white));
            painter->drawEllipse(QRect(symbolAt, QSize(symbolSize, symbolSize)));
            // For the circle of 26 the glass is 78 / 5 = 15 pixels in whole numbers, and starts
            // (26 - 15) / 2 = 5 in from the circle's left and top.
            const int glass = symbolSize * 3 / 5;
            painter->drawPixmap(symbolAt + QPoint((symbolSize - glass) / 2, (symbolSize - glass) / 2),
                                tintedSymbol(QStringLiteral("magnifyingglass"), Qt::white, glass, ratio));
        }
        // The text starts 12 pixels after the symbol's slot: 12 + 28 + 12 = 52 from the card's
        // edge for a preset, 10 + 26 + 12 = 48 for a saved search.
        content.setLeft(content.left() + symbolWidth + 12);

        // The trailing element: a chevron for presets, the last use for saved searches.
        int trailing = 0;
        if (isPreset) {
            // The full text colour: a stroke this thin covers each pixel only in part, so it is seen
            // as a grey about half as strong; a fainter level would fade into the card.
            const QPixmap chevron = tintedSymbol(QStringLiteral("chevron.right"), Theme::primary(palette), 12,
                                                 painter->device()->devicePixelRatioF());
            painter->drawPixmap(content.right() - 12, content.center().y() - 6, chevron);
            // The chevron's own 12 pixels and a gap of 12 before the text.
            trailing = 12 + 12;
        } else if (const QString used = index.data(SavedSearchesModel::LastUsedRole).toString(); !used.isEmpty()) {
            painter->setFont(Theme::font(Theme::TextStyle::caption2));
            painter->setPen(Theme::tertiary(palette));
            // Measured with the painter's current font, so the small font has to be set before
            // this line. A search that was never run skips this branch and leaves its text the
            // whole width.
            trailing = painter->fontMetrics().horizontalAdvance(used) + 12;
            painter->drawText(content, Qt::AlignRight | Qt::AlignVCenter, used);
        }
        // The text area shrinks only now, because the trailing element above is placed against the
        // full content's right edge.
        content.setRight(content.right() - trailing);

        const QFont nameFont = Theme::font(Theme::TextStyle::callout, QFont::Medium);
        const QFont detailFont = Theme::font(Theme::TextStyle::caption);
        const int nameHeight = QFontMetrics(nameFont).height();
        const int block = nameHeight + 2 + QFontMetrics(detailFont).height();
        // Centres name and detail as one block. With heights 16 and 13 the block is 16 + 2 + 13 =
        // 31; around a centre of 30 the name starts at 15 and the detail at 15 + 16 + 2 = 33.
        const int top = content.center().y() - block / 2;
        painter->setFont(nameFont);
        painter->setPen(Theme::primary(palette));
        // The painter's font metrics do the eliding, so the name's font has to be set first; the
        // same holds for the detail below.
        painter->drawText(QRect(content.left(), top, content.width(), nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
                          painter->fontMetrics().elidedText(ItemPainting::shownStart(title, content.width()),
                                                            Qt::ElideRight, content.width()));
        painter->setFont(detailFont);
        painter->setPen(Theme::secondary(palette));
        const QString detail = index.data(SavedSearchesModel::DetailRole).toString();
        painter->drawText(QRect(content.left(), top + nameHeight + 2, content.width(), block - nameHeight - 2),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          painter->fontMetrics().elidedText(ItemPainting::shownStart(detail, content.width()),
                                                            Qt::ElideRight, content.width()));
        break;
    }
    }
    painter->restore();
}

// Members are initialised in the order the class declares them, so m_content and m_searches have
// to be declared before the loading and failure views that are built from them. The query's
// function captures nothing of the page and works only on the store it is given.
SavedSearchesPage::SavedSearchesPage(PageContext context, QWidget* parent)
    : Page(parent)
    , m_context(context)
    , m_model(new SavedSearchesModel(this))
    , m_searches(new LiveQuery<std::vector<SavedSearch>>(
          context.storeWorker, {QStringLiteral("SavedSearch")},
          [](ModelContext& store) {
              // Saved in the order made: one saved before another was made before it.
              std::vector<SavedSearch> shown;
              // The order rests on the creation time and not on the last use, so running a search,
              // which changes lastUsedAt, does not move its row.
              for (auto& read : newestFirst(
                       store.fetch<SavedSearch>({}), Date::now(),
                       [](const SavedSearch&search) { return search.createdAt; },
                       [](const SavedSearch&a, const SavedSearch&b) { return a.id.value < b.id.value; })) {
                  shown.push_back(std::move(read.item));
              }
              return shown;
          },
          this))
    , m_list(new QListView(this))
    , m_content(new QStackedWidget(this))
    , m_loading(new StoreLoadingView(m_content))
    , m_readFailure(new LibraryReadFailureView(*m_searches, tr("Couldn't read the saved searches: %1"), m_content))
{
    setObjectName(QStringLiteral("savedSearchesPage"));
    setWindowTitle(tr("Saved Searches"));
    QBoxLayout* titles = RecordListLayout::titleBlock(tr("Saved Searches"), m_subtitle);
    m_subtitle->setObjectName(QStringLiteral("savedSearchesSubtitle"));

    m_list->setObjectName(QStringLiteral("savedSearchesList"));
    m_list->setAccessibleName(tr("Saved Searches"));
    m_list->setModel(m_model);
    // The list does not take ownership of a delegate that is set on it; having the list as parent
    // is what deletes it.
    m_list->setItemDelegate(new SavedSearchCardDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSpacing(4);
    // Lays the rows out again when the list is resized, which the note needs because its height
    // depends on the width.
    m_list->setResizeMode(QListView::Adjust);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setMouseTracking(true);
    // No row is ever selected: the keyboard's place is the current index alone, which is what
    // showContent() carries over.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    // Without this policy the list would not emit customContextMenuRequested, and the handler
    // below would never run.
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(RecordListLayout::headerBar(titles));
    // The cards' inset belongs to the list alone: the failure note keeps its own, under the title.
    auto* listBox = new QWidget(m_content);
    auto* listInset = new QVBoxLayout(listBox);
    listInset->setContentsMargins(12, 8, 12, 12);
    // Adding the list to this layout makes listBox its parent. showContent() relies on that when
    // it shows m_list->parentWidget() as the page of the stack.
    listInset->addWidget(m_list);
    m_content->addWidget(m_loading);
    m_content->addWidget(listBox);
    m_content->addWidget(m_readFailure);
    column->addWidget(m_content, 1);

    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) { activate(index.row()); });
    connect(m_list, &QListView::activated, this, [this](const QModelIndex& index) { activate(index.row()); });
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex index = m_list->indexAt(at);
        if (!index.isValid()) {
            return;
        }
        QMenu menu;
        fillContextMenu(menu, index.row());
        // The headers, the note and the restore link add no actions, and an empty menu is not
        // opened for them.
        if (!menu.isEmpty()) {
            // For a scrolling view the signal's position is in the viewport's coordinates, so it
            // is the viewport that maps it to the screen.
            menu.exec(m_list->viewport()->mapToGlobal(at));
        }
    });
    connect(m_searches, &LiveQueryBase::changed, this, &SavedSearchesPage::showContent);
    connect(&m_context.appState.defaults(), &AppDefaults::changed, this, [this](const QString& key) {
        // The signal reports other settings as well; only this key changes what the list shows.
        if (key == QLatin1String(SettingsKeys::hiddenSearchPresets.key)) {
            showContent();
        }
    });
    // Sets the first state directly, since neither signal need have fired by now.
    showContent();
}

bool SavedSearchesPage::isLoaded() const
{
    return m_searches->isLoaded();
}

void SavedSearchesPage::refresh()
{
    m_searches->refresh();
}

// The stored list of hidden ids, or the setting's fallback when none has been stored. Read afresh
// on each call, so that hidePreset() adds to the latest value.
std::string SavedSearchesPage::hiddenPresets() const
{
    return m_context.appState.defaults()
        .defaults()
        .string(SettingsKeys::hiddenSearchPresets.key)
        .value_or(std::string(SettingsKeys::hiddenSearchPresets.fallback));
}

void SavedSearchesPage::showContent()
{
    // A read again (another session's write, Try Again) keeps the keyboard's place in the list.
    const int current = m_list->currentIndex().row();
    // Refilling resets the model and clears the view's current index, which is why the row was
    // read beforehand. Before the first successful read rows() may hold nothing, and the model
    // then gets an empty list.
    m_model->setContent(hiddenPresets(), m_searches->rows().value_or(std::vector<SavedSearch>{}));
    if (current >= 0) {
        // The place is kept by row number, not by record: with row 7 of 8 current and one search
        // deleted, the index becomes min(7, 6) = 6. The model always has rows, so the lower bound
        // needs no check.
        m_list->setCurrentIndex(m_model->index(std::min(current, m_model->rowCount() - 1), 0));
    }
    // Until the first read, the suggestions alone would look as if no search were saved.
    const bool loaded = m_searches->isLoaded();
    // A failure comes first, so a failed read covers the list even if an earlier one had loaded
    // it.
    m_content->setCurrentWidget(m_searches->failed() ? m_readFailure : loaded ? m_list->parentWidget() : m_loading);
    // Left blank until loaded, because a count of suggestions alone would say that nothing is
    // saved.
    m_subtitle->setText(loaded ? m_model->subtitle() : QString());
}

// The model's lookups return null for a row of another kind, so the chain finds the right action
// by trying each. A header or the note matches none and does nothing.
void SavedSearchesPage::activate(int row)
{
    if (const SearchPreset* preset = m_model->preset(row)) {
        run(*preset);
    } else if (const SavedSearch* search = m_model->savedSearch(row)) {
        run(*search);
    } else if (m_model->kind(row) == SavedSearchesModel::Kind::restore) {
        restorePresets();
    }
}

void SavedSearchesPage::fillContextMenu(QMenu& menu, int row)
{
    if (const SearchPreset* preset = m_model->preset(row)) {
        // The actions hold copies, not the model's pointers: the list may be refilled while the
        // menu is open, and that would leave the pointers dangling.
        menu.addAction(tr("Hide Suggestion"), this, [this, hidden = *preset] { hidePreset(hidden); });
    } else if (const SavedSearch* search = m_model->savedSearch(row)) {
        menu.addAction(tr("Run Search"), this, [this, chosen = *search] { run(chosen); });
        menu.addSeparator();
        menu.addAction(tr("Delete"), this, [this, chosen = *search] { remove(chosen); });
    }
}

void SavedSearchesPage::hidePreset(const SearchPreset& preset)
{
    // Adds one id to those already hidden: with "b" stored, hiding "a" stores "a,b".
    m_context.appState.defaults().set(SettingsKeys::hiddenSearchPresets.key,
                                      SavedSearchesModel::hiding(hiddenPresets(), preset.id));
}

void SavedSearchesPage::restorePresets()
{
    // Stores an empty list rather than removing the key, so that hiddenPresets() reads this value
    // and not the fallback.
    m_context.appState.defaults().set(SettingsKeys::hiddenSearchPresets.key, std::string());
}

void SavedSearchesPage::run(const SearchPreset& preset)
{
    AppState& state = m_context.appState;
    // The request is set before the sidebar moves, so it is already in place when the change of
    // page is announced. A preset has no platform or storefront of its own and takes the current
    // ones.
    state.setPendingSavedSearch(SavedSearchesModel::request(preset, state.platform(), state.country()));
    state.setSidebarSelection(SidebarItem::search);
}

void SavedSearchesPage::run(const SavedSearch& search)
{
    // The stamp is saved with it at once: this page's store has no later save to wait for.
    // The stamp is a courtesy: the search runs whether it is saved or not, and a search deleted
    // meanwhile is told as gone rather than stamped as if it were kept.
    const QString name = ShownText::lineFrom(search.name);
    // The time is taken here, when the search is run, and not when the worker gets to the write.
    // The texts are made here too, so the function handed over carries plain values and never
    // touches the page.
    m_context.storeWorker.write(
        tr("Note when \u201C%1\u201D was last run").arg(name),
        [id = search.id, stamp = Date::now(),
         gone = tr("The saved search \u201C%1\u201D no longer exists").arg(name).toStdString()](ModelContext& store) {
            // Only the one field is changed on the stored record, found by its id. Writing back
            // the page's whole copy could undo changes made since it was read.
            if (!store.amend<SavedSearch>(id, [stamp](SavedSearch& stored) { stored.lastUsedAt = stamp; })) {
                throw RecordGone(gone);
            }
        });
    m_context.appState.setPendingSavedSearch(SavedSearchesModel::request(search));
    m_context.appState.setSidebarSelection(SidebarItem::search);
}

// The function holds its own copy of the search, since the reference may end before the worker
// runs it. The row goes away when the query reports the change, not here.
void SavedSearchesPage::remove(const SavedSearch& search)
{
    // The list follows what the store holds, saved or not.
    m_context.storeWorker.write(tr("Delete the saved search \u201C%1\u201D").arg(ShownText::lineFrom(search.name)),
                                [search](ModelContext& store) { store.remove(search); });
}

} // namespace korvane
