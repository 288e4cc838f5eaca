/*
 * Shows one app bundle as a card: a header with artwork, titles and prices, a list of member apps
 * that folds away, and a store link when there is one to open. The constructor builds the widgets
 * from the bundle alone. setContext then brings the member records, owned ids, current app and
 * storefront, from which the model's rows and the price labels are worked out again. A click and
 * the Enter key both lead to activate, while a context menu request goes to fillContextMenu; all
 * of them go by row number in the member model.
 */
#include "views/developer/BundleCard.h"

#include "app/ExternalLink.h"
#include "app/ShownText.h"
#include "components/CachedAsyncImage.h"
#include "components/ItemPainting.h"
#include "components/LinkButton.h"
#include "components/Theme.h"
#include "models/BundlePricing.h"
#include "views/developer/BundleMemberDelegate.h"
#include "views/developer/BundleMemberModel.h"
#include "views/shell/PageNavigation.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane {

namespace {

constexpr int kBundleArtworkSide = 56;
constexpr int kMemberGap = 4;

// Plain text is set because a QLabel otherwise guesses the format and would render names that look
// like markup.
QLabel* textLabel(const QString& text, Theme::TextStyle style, QFont::Weight weight, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Theme::font(style, weight));
    return label;
}

void tint(QLabel* label, const QColor& color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

// The rounded square the artwork stands in until its image is there.
class ArtworkPlaceholder : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        ItemPainting::fillRounded(painter, QRectF(rect()), 12, Theme::quaternary(palette()));
    }
};

} // namespace

BundleCard::BundleCard(AppState& appState, AppMenuActions actions, AppBundleInfo bundle, ImageLoader& loader,
                       QWidget* parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_actions(std::move(actions))
    , m_bundle(std::move(bundle))
    , m_memberModel(new BundleMemberModel(loader, this))
{
    setObjectName(QStringLiteral("bundleCard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    column->addWidget(makeHeader(loader));

    // The toggle and the list are made together or not at all, so a null check on one covers both.
    if (!m_bundle.members.empty()) {
        m_disclosure = new QToolButton(this);
        m_disclosure->setObjectName(QStringLiteral("bundleMembersToggle"));
        m_disclosure->setText(memberCountText(m_bundle.members.size()));
        m_disclosure->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        m_disclosure->setAutoRaise(true);
        m_disclosure->setFont(Theme::font(Theme::TextStyle::caption));
        m_disclosure->setFocusPolicy(Qt::StrongFocus);
        QPalette palette = m_disclosure->palette();
        palette.setColor(QPalette::ButtonText, Theme::secondary(palette));
        m_disclosure->setPalette(palette);
        column->addWidget(m_disclosure, 0, Qt::AlignLeft);

        m_memberList = new QListView(this);
        m_memberList->setObjectName(QStringLiteral("bundleMembers"));
        m_memberList->setAccessibleName(tr("Apps in this bundle"));
        m_memberList->setModel(m_memberModel);
        m_memberList->setItemDelegate(new BundleMemberDelegate(m_memberList));
        m_memberList->setFrameShape(QFrame::NoFrame);
        m_memberList->setSpacing(kMemberGap / 2);
        m_memberList->setUniformItemSizes(true);
        m_memberList->setSelectionMode(QAbstractItemView::SingleSelection);
        m_memberList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // No scroll bars are needed, since fitMemberList sizes the list for all its rows.
        m_memberList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_memberList->setMouseTracking(true);
        m_memberList->viewport()->setAttribute(Qt::WA_Hover);
        // Left unfilled so that the card's rounded background shows through behind the rows.
        m_memberList->viewport()->setAutoFillBackground(false);
        m_memberList->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(m_memberList, &QListView::clicked, this, [this](const QModelIndex& index) { activate(index.row()); });
        // Key presses go to the focused list, not to the card, so the card listens in through
        // eventFilter.
        m_memberList->installEventFilter(this);
        connect(m_memberList, &QListView::customContextMenuRequested, this, [this](const QPoint& position) {
            AppContextMenu::execForRow(*m_memberList, position,
                                       [this](QMenu& menu, int row) { fillContextMenu(menu, row); });
        });
        column->addWidget(m_memberList);
        connect(m_disclosure, &QToolButton::clicked, this, [this] { setExpanded(!isExpanded()); });
    }

    // A missing link or one that isOpenableLink turns down leaves the card without the button.
    if (m_bundle.storeURL && isOpenableLink(*m_bundle.storeURL)) {
        m_storeButton = new LinkButton(tr("View in App Store"), this);
        m_storeButton->setObjectName(QStringLiteral("bundleStoreButton"));
        m_storeButton->setFont(Theme::font(Theme::TextStyle::caption));
        connect(m_storeButton, &QPushButton::clicked, this, [url = *m_bundle.storeURL] { openExternalLink(url); });
        column->addWidget(m_storeButton, 0, Qt::AlignLeft);
    }
    // Both run once here so the arrow, list height and price labels agree before the first
    // setContext.
    setExpanded(true);
    showPrices();
}

// Creates the labels that showPrices fills later, so it has to run before the first showPrices
// call.
QWidget* BundleCard::makeHeader(ImageLoader& loader)
{
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);

    m_artwork = new CachedAsyncImage(
        bundleArtworkUrl(m_bundle), CachedAsyncImage::ContentMode::fill,
        [](QWidget* parent) { return new ArtworkPlaceholder(parent); }, loader, header);
    m_artwork->setFixedSize(kBundleArtworkSide, kBundleArtworkSide);
    row->addWidget(m_artwork, 0, Qt::AlignTop);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* name = textLabel(ShownText::lineFrom(m_bundle.name), Theme::TextStyle::body, QFont::DemiBold, header);
    name->setObjectName(QStringLiteral("bundleName"));
    name->setWordWrap(true);
    // Room for two lines of the name and 2 pixels more: a line spacing of 16 gives 34. The font
    // must be set by now, as the metrics come from it.
    name->setMaximumHeight(2 * name->fontMetrics().lineSpacing() + 2);
    titles->addWidget(name);
    auto* subtitleLabel = textLabel(subtitle(m_bundle), Theme::TextStyle::caption, QFont::Normal, header);
    subtitleLabel->setObjectName(QStringLiteral("bundleSubtitle"));
    tint(subtitleLabel, Theme::secondary(palette()));
    titles->addWidget(subtitleLabel);
    titles->addStretch(1);
    row->addLayout(titles, 1);
    row->addSpacing(8);

    auto* prices = new QVBoxLayout;
    prices->setSpacing(2);
    m_price = textLabel(ShownText::lineFrom(m_bundle.formattedPrice.value_or(std::string())), Theme::TextStyle::title3,
                        QFont::DemiBold, header);
    m_price->setObjectName(QStringLiteral("bundlePrice"));
    m_price->setVisible(m_bundle.formattedPrice.has_value());
    m_separately = textLabel({}, Theme::TextStyle::caption, QFont::Normal, header);
    m_separately->setObjectName(QStringLiteral("bundleSeparately"));
    QFont struck = m_separately->font();
    struck.setStrikeOut(true);
    m_separately->setFont(struck);
    tint(m_separately, Theme::secondary(palette()));
    m_saving = textLabel({}, Theme::TextStyle::caption, QFont::DemiBold, header);
    m_saving->setObjectName(QStringLiteral("bundleSaving"));
    tint(m_saving, Theme::green(palette()));
    m_perApple = textLabel({}, Theme::TextStyle::caption, QFont::Normal, header);
    m_perApple->setObjectName(QStringLiteral("bundlePerApple"));
    m_perApple->setToolTip(tr("Apple's figure for buying these apps separately. Korvane shows its own total once it "
                              "knows every app's price."));
    tint(m_perApple, Theme::secondary(palette()));
    // Added from top to bottom. Hidden labels take no room in the layout, so the saving or the
    // store's figure moves up under the price.
    for (QLabel* label : {m_price, m_separately, m_saving, m_perApple}) {
        prices->addWidget(label, 0, Qt::AlignRight);
    }
    prices->addStretch(1);
    row->addLayout(prices);
    return header;
}

QString BundleCard::memberCountText(std::size_t count)
{
    return count == 1 ? tr("1 app in this bundle") : tr("%1 apps in this bundle").arg(count);
}

// A missing part is left out along with its separator: a genre alone gives "Utilities" with no
// dot, and with neither part the text is empty.
QString BundleCard::subtitle(const AppBundleInfo& bundle)
{
    QStringList parts;
    for (const auto& part : {bundle.sellerName, bundle.genreName}) {
        if (part) {
            parts << ShownText::from(*part);
        }
    }
    return parts.join(QStringLiteral(" \u00b7 "));
}

void BundleCard::setContext(Context context)
{
    // The context is stored first because the rows and the prices are read from it. The height is
    // fitted once the rows are in, because it depends on their count.
    m_context = std::move(context);
    m_memberModel->setRecords(
        BundleMemberRow::rows(m_bundle, m_context.members, m_context.ownedIds, m_context.currentAppId));
    fitMemberList();
    showPrices();
}

bool BundleCard::isExpanded() const
{
    // isHidden() tells whether the list itself was hidden. isVisible() would also be false while
    // the card or its page is off screen, and an expanded list would then pass for a collapsed
    // one.
    return m_memberList != nullptr && !m_memberList->isHidden();
}

void BundleCard::setExpanded(bool expanded)
{
    if (!m_disclosure) {
        return;
    }
    // The arrow is a picture, so the state is also given in words for screen readers.
    m_disclosure->setAccessibleDescription(expanded ? tr("Expanded") : tr("Collapsed"));
    m_disclosure->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    m_memberList->setVisible(expanded);
    fitMemberList();
}

// The saving once every member's price is known; until then the store's figure, when it gave one.
void BundleCard::showPrices()
{
    // At most one kind of comparison is shown. With a total of $50.00 and 20 percent, the labels
    // read "$50.00 separately" and "Save 20%", and the store's figure is hidden even if the bundle
    // has one. With neither, all three stay hidden.
    const auto savings = BundlePricing::savings(m_bundle, m_context.members, m_context.country);
    m_separately->setVisible(savings.has_value());
    m_saving->setVisible(savings.has_value());
    m_perApple->setVisible(!savings && m_bundle.regularFormattedPrice.has_value());
    if (savings) {
        m_separately->setText(tr("%1 separately").arg(QString::fromStdString(savings->totalText)));
        m_saving->setText(tr("Save %1%").arg(savings->percent));
    } else if (m_bundle.regularFormattedPrice) {
        m_perApple->setText(tr("%1 per Apple").arg(ShownText::from(*m_bundle.regularFormattedPrice)));
    }
}

void BundleCard::fitMemberList()
{
    if (m_memberList) {
        const int rows = m_memberModel->rowCount();
        // Each row counts its height plus the gap, so three rows take three row heights and 12
        // pixels. No rows give a height of 0.
        m_memberList->setFixedHeight(rows * (BundleMemberDelegate::rowHeight() + kMemberGap));
    }
}

void BundleCard::activate(int row)
{
    // A list without a current item gives row -1, which ends here.
    if (row < 0 || row >= m_memberModel->rowCount()) {
        return;
    }
    const BundleMemberRow& member = m_memberModel->record(row);
    if (member.isCurrent) {
        return;
    }
    if (member.app) {
        openListedApp(*this, m_appState, *member.app, {m_context.country, Platform::mac});
        return;
    }
    // Without a record, the bundle's own id and name make up the reference the app is opened by.
    openFromPage(*this, m_appState, AppRef{member.member.id, m_context.country, Platform::mac, member.member.name});
}

// Only members with a store record carry the app context menu.
void BundleCard::fillContextMenu(QMenu& menu, int row)
{
    // The row must be one the model holds, as there is no range check here. For the current app
    // the menu is left empty.
    const BundleMemberRow& member = m_memberModel->record(row);
    if (member.app && !member.isCurrent) {
        // Bundles are the Mac store's, read in the card's storefront.
        AppContextMenu::addItems(menu, *member.app, m_appState, m_actions, {m_context.country, Platform::mac});
    }
}

// Enter opens the current member, as a click does.
bool BundleCard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_memberList && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            activate(m_memberList->currentIndex().row());
            // Consumed even when activate ignores the row, so the list does not handle the key as
            // well. Other keys, such as the arrows, pass on to it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void BundleCard::paintEvent(QPaintEvent*)
{
    // The card paints its own background, and the child widgets are drawn on top of it.
    QPainter painter(this);
    ItemPainting::fillRounded(painter, QRectF(rect()), 12, Theme::secondaryBackground(palette()));
}

} // namespace korvane
