#include "views/search/QuickSearchPalette.h"

#include "app/AppState.h"
#include "app/Handoff.h"
#include "app/ShownText.h"
#include "components/AccessibleParts.h"
#include "components/AppArtwork.h"
#include "components/AppListModel.h"
#include "components/Contrast.h"
#include "components/Divider.h"
#include "components/ItemPainting.h"
#include "components/PlatformPicker.h"
#include "components/StoreFailureNote.h"
#include "components/Theme.h"
#include "components/TintedSymbol.h"
#include "models/StorePrice.h"
#include "services/AppDatabase.h"
#include "services/ITunesClient.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvane {

QuickSearchRowDelegate::QuickSearchRowDelegate(std::function<int()> selected, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_selected(std::move(selected))
{}

QSize QuickSearchRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return {option.rect.width(), kIconSize + 2 * 7};
}

void QuickSearchRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    const auto* app = index.data(AppListModel::AppRole).value<const ITunesApp*>();
    if (app == nullptr) {
        return;
    }
    const QPalette& palette = option.palette;
    const bool highlighted = index.row() == m_selected();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (highlighted) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(option.rect), 8, 8);
        painter->fillPath(shape, palette.color(QPalette::Highlight));
    }
    QRect content = option.rect.adjusted(12, 7, -12, -7);
    const QImage image = index.data(AppListModel::ArtworkRole).value<QImage>();
    AppArtwork::paint(*painter, QRectF(content.left(), content.top(), kIconSize, kIconSize),
                      image.isNull() ? nullptr : &image, palette);
    content.setLeft(content.left() + kIconSize + 10);

    const QColor text = highlighted ? palette.color(QPalette::HighlightedText) : Theme::primary(palette);
    const bool free = StorePrice::isFree(app->price, app->formattedPrice);
    const QFont priceFont = Theme::font(Theme::TextStyle::caption, QFont::Medium);
    const QString price = QString::fromStdString(app->priceText());
    painter->setFont(priceFont);
    painter->setPen(highlighted ? text : (free ? Theme::green(palette) : Theme::secondary(palette)));
    const int priceWidth = painter->fontMetrics().horizontalAdvance(price);
    painter->drawText(content, Qt::AlignRight | Qt::AlignVCenter, price);
    content.setRight(content.right() - priceWidth - 10);
    if (app->primaryGenreName) {
        const QString genre = ShownText::lineFrom(*app->primaryGenreName);
        painter->setFont(Theme::font(Theme::TextStyle::caption));
        painter->setPen(highlighted ? text : Theme::tertiary(palette));
        const int genreWidth = painter->fontMetrics().horizontalAdvance(genre);
        painter->drawText(content, Qt::AlignRight | Qt::AlignVCenter, genre);
        content.setRight(content.right() - genreWidth - 10);
    }
    painter->setFont(option.font);
    painter->setPen(text);
    painter->drawText(content, Qt::AlignLeft | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(
                          ItemPainting::shownStart(ShownText::lineFrom(app->trackName), content.width()),
                          Qt::ElideRight, content.width()));
    painter->restore();
}

QuickSearchPalette::QuickSearchPalette(AppState& appState, SearchPipeline::Dependencies dependencies,
                                       ImageLoader& images, std::function<void()> close,
                                       std::function<void(const ITunesApp&)> onSelect, int maxResults, QWidget* parent)
    : QFrame(parent)
    , m_appState(appState)
    , m_deps(std::move(dependencies))
    , m_close(std::move(close))
    , m_onSelect(std::move(onSelect))
    , m_maxResults(maxResults)
    , m_field(new QLineEdit(this))
    , m_glass(new QLabel(this))
    , m_escape(new QLabel(tr("esc"), this))
    , m_divider(makeDivider(this))
    , m_resultsBox(new QWidget(this))
    , m_earlier(new QLabel(m_resultsBox))
    , m_list(new QListView(m_resultsBox))
    , m_model(new AppListModel(images, this))
    , m_failure(new StoreFailureNote(this))
{
    setObjectName(QStringLiteral("quickSearchPalette"));
    setFixedWidth(kWidth);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(Theme::withOpacity(Qt::black, 0.3));
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 8);
    setGraphicsEffect(shadow);

    m_glass->setObjectName(QStringLiteral("searchGlass"));
    AccessibleParts::markDecorative(*m_glass);
    m_field->setObjectName(QStringLiteral("quickSearchField"));
    m_field->setFrame(false);
    m_field->setFont(Theme::font(Theme::TextStyle::title3));
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    m_field->setPlaceholderText(tr("Search %1 apps…").arg(PlatformPicker::optionText(m_appState.platform())));
    m_field->setAccessibleName(tr("Quick Search"));
    m_field->installEventFilter(this);
    m_escape->setObjectName(QStringLiteral("escapeKeyCap"));
    m_escape->setFont(Theme::font(Theme::TextStyle::caption2));
    m_escape->setContentsMargins(5, 2, 5, 2);
    showPaletteLevels();
    auto* fieldRow = new QHBoxLayout;
    fieldRow->setContentsMargins(14, 14, 14, 14);
    fieldRow->setSpacing(10);
    fieldRow->addWidget(m_glass);
    fieldRow->addWidget(m_field, 1);
    fieldRow->addWidget(m_escape);

    m_model->setArtworkSize(QuickSearchRowDelegate::kIconSize, devicePixelRatioF());
    m_list->setObjectName(QStringLiteral("quickSearchResults"));
    m_list->setAccessibleName(tr("Results"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new QuickSearchRowDelegate([this] { return m_selected; }, m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setMouseTracking(true);
    m_list->setSpacing(0);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The rows lie on the palette's face: the list fills nothing, yet keeps the window's colours, from
    // which the rows work out the shades of their texts (a style sheet's transparent background would
    // hand them a palette without a ground).
    m_list->viewport()->setAutoFillBackground(false);
    // The rows' inset belongs to a box that hides with them: an empty palette is the field row alone.
    auto* listBox = new QVBoxLayout(m_resultsBox);
    listBox->setContentsMargins(8, 8, 8, 8);
    // Rows of an earlier text stay while the new one is asked for, dimmed under a line naming it.
    m_earlier->setObjectName(QStringLiteral("quickSearchEarlierRows"));
    m_earlier->setTextFormat(Qt::PlainText);
    m_earlier->setFont(Theme::font(Theme::TextStyle::caption));
    m_earlier->setContentsMargins(12, 0, 12, 4);
    m_earlier->hide();
    listBox->addWidget(m_earlier);
    listBox->addWidget(m_list);

    // A failed search stands where its rows would: Return in the field asks again, as Try Again does,
    // which Tab reaches too. Once answered, the keyboard is back in the field.
    m_failure->setObjectName(QStringLiteral("quickSearchFailure"));
    m_failure->setRetryable(true);
    m_failure->setKeyboardHeir(*m_field);
    m_failure->setContentsMargins(14, 10, 14, 10);
    connect(m_failure, &StoreFailureNote::retryRequested, this, &QuickSearchPalette::searchAgain);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(fieldRow);
    column->addWidget(m_divider);
    column->addWidget(m_resultsBox);
    column->addWidget(m_failure);
    m_divider->hide();
    m_resultsBox->hide();
    setFocusProxy(m_field);

    connect(m_list, &QListView::entered, this, [this](const QModelIndex& index) { select(index.row()); });
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) { choose(index.row()); });
    connect(m_field, &QLineEdit::textChanged, this, &QuickSearchPalette::restart);
    connect(&m_appState, &AppState::platformChanged, this, [this] {
        m_field->setPlaceholderText(tr("Search %1 apps…").arg(PlatformPicker::optionText(m_appState.platform())));
        restart();
    });
    connect(&m_appState, &AppState::countryChanged, this, &QuickSearchPalette::restart);
}

QString QuickSearchPalette::searchKey() const
{
    return m_field->text() + QStringLiteral("|") + QLatin1String(rawValue(m_appState.platform())) +
           QStringLiteral("|") + QString::fromStdString(m_appState.country());
}

QSize QuickSearchPalette::sizeHint() const
{
    const int fieldRow = std::max(m_field->sizeHint().height(), 22) + 28;
    if (!m_failure->isHidden()) {
        return {kWidth, fieldRow + 1 + std::max(m_failure->heightForWidth(kWidth), m_failure->sizeHint().height())};
    }
    if (m_results.empty()) {
        return {kWidth, fieldRow};
    }
    const int earlier = m_earlier->isHidden() ? 0 : m_earlier->sizeHint().height() + 6;
    return {kWidth, fieldRow + 1 + 16 + earlier +
                        static_cast<int>(m_results.size()) * (QuickSearchRowDelegate::kIconSize + 14)};
}

void QuickSearchPalette::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    m_field->setFocus(Qt::PopupFocusReason);
    restart();
}

// A closed palette shows and records nothing more: the search under way ends with it.
void QuickSearchPalette::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    if (!event->spontaneous()) {
        m_task.cancel();
    }
}

// A palette made before the desktop switched between light and dark is shown in the new one.
void QuickSearchPalette::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        showPaletteLevels();
    }
}

void QuickSearchPalette::showPaletteLevels()
{
    const QColor secondary = Theme::secondary(palette());
    m_glass->setPixmap(tintedSymbol(QStringLiteral("magnifyingglass"), secondary, 20, devicePixelRatioF()));
    // The key cap's label is as small as text gets, its strokes thinner than a pixel: a dimmer level
    // fades into the cap's fill, so it takes the text colour.
    m_escape->setStyleSheet(
        QStringLiteral("QLabel { border-radius: 4px; background: %1; color: %2; }")
            .arg(Theme::quaternary(palette()).name(QColor::HexArgb), Theme::primary(palette()).name(QColor::HexArgb)));
    QPalette earlier = m_earlier->palette();
    earlier.setColor(QPalette::WindowText, secondary);
    m_earlier->setPalette(earlier);
    // The field is clear, on the panel's fill rather than a field's base.
    QPalette field = m_field->palette();
    const QColor placeholder =
        Theme::readable(palette().color(QPalette::PlaceholderText), palette().color(QPalette::Window));
    if (field.color(QPalette::PlaceholderText) != placeholder) {
        field.setColor(QPalette::PlaceholderText, placeholder);
        m_field->setPalette(field);
    }
}

void QuickSearchPalette::searchAgain()
{
    // The same text asks the store again: the key's run is over, failed.
    m_task.cancel();
    restart();
}

void QuickSearchPalette::restart()
{
    // A closed palette searches nothing, whatever changes after it closed.
    if (!isVisible()) {
        return;
    }
    if (m_task.setKey(searchKey())) {
        // Rows of another storefront or platform are not chosen, nor opened, under this one.
        if (!m_results.empty() &&
            m_resultsStorefront != RecordStorefront{m_appState.country(), m_appState.platform()}) {
            setResults({});
        }
        // An earlier text's failure says nothing of this one.
        if (!m_failure->isHidden()) {
            m_failure->clearFailure();
            m_divider->setVisible(!m_results.empty());
            updateGeometry();
        }
        showRowsAsEarlier();
        search(m_task.ticket(), searchTerm(m_field->text().toStdString()), m_appState.platform(), m_appState.country());
    }
}

QCoro::Task<> QuickSearchPalette::search(KeyedTask::Ticket ticket, std::string term, Platform platform,
                                         std::string country)
{
    if (isShortTerm(term)) {
        setResults({});
        co_return;
    }
    const QPointer<QuickSearchPalette> self(this);
    co_await m_deps.delay(kPause);
    if (!self || !m_task.isCurrent(ticket)) {
        co_return;
    }
    const auto found = co_await storeSearch(term, platform, country, ticket.cancel);
    // A superseded search neither shows nor records its apps.
    if (!m_task.isCurrent(ticket) || found.cancelled) {
        co_return;
    }
    if (!found.value) {
        // The rows of an earlier text are no answer to this one.
        setResults({});
        m_failure->showFailure(tr("Search Failed: %1").arg(QString::fromStdString(found.error)));
        m_divider->show();
        updateGeometry();
        co_return;
    }
    const std::vector<ITunesApp> apps = *found.value;
    std::vector<ITunesApp> shown(apps.begin(), apps.begin() + std::min<std::ptrdiff_t>(m_maxResults, std::ssize(apps)));
    m_selected = 0;
    m_resultsStorefront = {country, platform};
    setResults(std::move(shown));
    co_await recording(apps, country);
}

WorkerHandoff<Attempt<std::vector<ITunesApp>>> QuickSearchPalette::storeSearch(std::string term, Platform platform,
                                                                               std::string country, CancelToken cancel)
{
    auto body = [&client = m_deps.client, term, platform, country, cancel] {
        return client.search(term, platform, country, kSearchLimit, cancel);
    };
    return attemptOnWorker(this, m_deps.pool, body);
}

WorkerHandoff<Attempt<Done>> QuickSearchPalette::recording(std::vector<ITunesApp> apps, std::string country)
{
    auto body = [&store = m_deps.store, apps, country] {
        store.recordApps(apps, country);
    };
    return attemptOnWorker(this, m_deps.pool, body);
}

QString QuickSearchPalette::earlierRowsText() const
{
    return showsEarlierRows() ? m_earlier->text() : QString();
}

void QuickSearchPalette::showRowsAsEarlier()
{
    const bool earlier = showsEarlierRows();
    if (earlier) {
        m_earlier->setText(tr("Results for \u201C%1\u201D \u00B7 Searching\u2026").arg(m_resultsText));
    }
    if (earlier == !m_earlier->isHidden()) {
        return;
    }
    m_earlier->setVisible(earlier);
    // Dimmed, and out of reach of a click: the rows are no answer to the text in the field.
    m_list->setEnabled(!earlier);
    updateGeometry();
}

void QuickSearchPalette::setResults(std::vector<ITunesApp> apps)
{
    m_failure->clearFailure();
    m_resultsKey = searchKey();
    m_resultsText = m_field->text().trimmed();
    m_results = std::move(apps);
    showRowsAsEarlier();
    m_model->setApps(m_results);
    const bool any = !m_results.empty();
    m_divider->setVisible(any);
    m_resultsBox->setVisible(any);
    m_list->setFixedHeight(static_cast<int>(m_results.size()) * (QuickSearchRowDelegate::kIconSize + 14));
    // The overlay places the palette by its size hint when asked to lay out again.
    updateGeometry();
    m_list->viewport()->update();
}

void QuickSearchPalette::select(int row)
{
    m_selected = row;
    m_list->viewport()->update();
}

bool QuickSearchPalette::selectNext()
{
    if (m_results.empty()) {
        return false;
    }
    select(std::min(m_selected + 1, static_cast<int>(m_results.size()) - 1));
    return true;
}

bool QuickSearchPalette::selectPrevious()
{
    if (m_results.empty()) {
        return false;
    }
    select(std::max(m_selected - 1, 0));
    return true;
}

void QuickSearchPalette::openSelection()
{
    // Return never opens an answer to another text than the one typed.
    if (showsEarlierRows()) {
        return;
    }
    if (m_selected >= 0 && m_selected < static_cast<int>(m_results.size())) {
        choose(m_selected);
    }
}

void QuickSearchPalette::choose(int row)
{
    const ITunesApp chosen = m_results.at(static_cast<std::size_t>(row));
    // Closing may delete the palette; the callbacks are kept on the stack first.
    const auto onSelect = m_onSelect;
    m_close();
    onSelect(chosen);
}

bool QuickSearchPalette::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Down:
            return selectNext();
        case Qt::Key_Up:
            return selectPrevious();
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (!m_failure->isHidden()) {
                searchAgain();
            } else {
                openSelection();
            }
            return true;
        case Qt::Key_Escape:
            m_close();
            return true;
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void QuickSearchPalette::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    painter.fillPath(shape, palette().color(QPalette::Window));
    // The dimmed page behind can come out in the panel's own colour (cards on a dark window): the
    // edge alone sets the panel apart, as strong as a control's.
    painter.setPen(QPen(Theme::controlEdge(palette()), 1));
    painter.drawPath(shape);
}

} // namespace korvane
