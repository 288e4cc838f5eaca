// The five step views of the onboarding sheet.
#include "app/AppIcon.h"
#include "app/AppState.h"
#include "app/DesktopTexts.h"
#include "app/MyAppsService.h"
#include "app/Notifier.h"
#include "app/StoreWorker.h"
#include "components/AppStyle.h"
#include "components/IconTable.h"
#include "components/SegmentChoice.h"
#include "components/Symbols.h"
#include "components/TintedSymbol.h"
#include "components/ViewTints.h"
#include "views/onboarding/OnboardingView.h"
#include "views/onboarding/SuggestionListModel.h"
#include "views/onboarding/SuggestionTileDelegate.h"
#include "views/settings/FormText.h"
#include "views/settings/StorePickers.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane {

namespace {

using FormText::Role;
using FormText::Tone;

// Shared by the five steps, so their contents start at the same inset and do not jump as the sheet
// changes step. The layout is installed on `step`, which owns it from then on.
QVBoxLayout* column(QWidget* step, int spacing)
{
    auto* layout = new QVBoxLayout(step);
    layout->setContentsMargins(28, 28, 28, 28);
    layout->setSpacing(spacing);
    return layout;
}

// The name is passed on with its length because a string_view need not end in a null. The pixmap
// is made for the parent's pixel ratio, so it stays sharp on a dense screen.
QLabel* stepSymbol(std::string_view symbol, int size, const QColor& colour, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(tintedSymbol(QString::fromUtf8(symbol.data(), static_cast<qsizetype>(symbol.size())), colour, size,
                                  parent->devicePixelRatioF()));
    return label;
}

/// A symbol and a text in one colour, the symbol beside the text's first line, as the scan line and
/// the permission block show them.
QWidget* statusLabel(std::string_view symbol, const QString& text, Tone tone, Role role, QWidget* parent,
                     QFont::Weight weight = QFont::Normal)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* label = FormText::label(text, role, tone, row);
    label->setObjectName(QStringLiteral("statusText"));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The weight is set before the line height is read below, as a different weight can change the
    // font's metrics.
    QFont font = label->font();
    font.setWeight(weight);
    label->setFont(font);
    // The symbol takes the height of one line of the text and the text's colour.
    const int line = label->fontMetrics().height();
    // The picture is capped at 16 points while its label keeps the full line height. For a line of
    // 20, a 16-point symbol stands with 2 points above and below it, level with the first line
    // even when the text wraps.
    const int side = std::min(line, 16);
    const qreal ratio = row->devicePixelRatioF();
    // The pixmap is sized in device pixels and then given its ratio, so painting goes on in
    // points: a side of 16 at ratio 2 makes 32 by 32 pixels, still addressed as 16 by 16.
    QPixmap picture(QSize(side, side) * ratio);
    picture.setDevicePixelRatio(ratio);
    // A new pixmap's content is undefined, so it is cleared before a symbol with transparent parts
    // is painted on it.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    Symbols::paint(painter, QString::fromUtf8(symbol.data(), static_cast<qsizetype>(symbol.size())),
                   QRectF(0, 0, side, side), FormText::color(label->palette(), tone));
    // Ended by hand because the label takes the pixmap next, and a pixmap should not be copied
    // while a painter is active on it.
    painter.end();
    auto* icon = new QLabel(row);
    icon->setPixmap(picture);
    icon->setAlignment(Qt::AlignCenter);
    icon->setFixedSize(side, line);
    layout->addWidget(icon, 0, Qt::AlignTop);
    layout->addWidget(label, 1);
    return row;
}

/// Replaces what `stack` shows with a fresh column, 8 points between its items.
QVBoxLayout* freshColumn(QStackedWidget* stack)
{
    // removeWidget takes the page out of the stack but does not delete it. It is deleted later
    // rather than at once because a refresh can be running inside the click of a button on that
    // very page, and destroying the sender during its own signal would crash. Callers reach the
    // new page through the returned layout's parentWidget().
    while (stack->count() > 0) {
        QWidget* old = stack->widget(0);
        stack->removeWidget(old);
        old->deleteLater();
    }
    auto* content = new QWidget(stack);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    stack->addWidget(content);
    return column;
}

/// Six placeholder blocks while the suggestions load.
class SkeletonGrid : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QColor block = palette().color(QPalette::WindowText);
        block.setAlphaF(0.08f);
        painter.setBrush(block);
        // Fits as many cells of at least 150 points as the width allows, with 8 between them; the
        // added 8 makes up for the last cell having no gap. A width of 632 gives 640 / 158 = 4
        // columns of (632 - 24) / 4 = 152 points. At least one column is kept, since a narrow
        // widget would otherwise lead to a division by zero.
        const int columns = std::max(1, (width() + 8) / 158);
        const double cell = (width() - 8.0 * (columns - 1)) / columns;
        for (int i = 0; i < 6; ++i) {
            // Fills row by row: in four columns, the block with index 5 goes to the second row,
            // second column. Rows are 58 apart, 50 for the block and 8 for the gap.
            const int row = i / columns;
            const int col = i % columns;
            painter.drawRoundedRect(QRectF(col * (cell + 8), row * 58, cell, 50), 8, 8);
        }
    }
};

} // namespace

// The heading carries the same object name in each step that uses this header, so a lookup by name
// has to start from the step and not from the whole sheet.
QWidget* OnboardingView::stepHeader(const QString& title, const QString& subtitle, QWidget* parent)
{
    auto* header = new QWidget(parent);
    auto* layout = new QVBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* heading = FormText::label(title, Role::title, Tone::primary, header);
    heading->setObjectName(QStringLiteral("stepTitle"));
    layout->addWidget(heading);
    layout->addWidget(FormText::label(subtitle, Role::callout, Tone::secondary, header));
    return header;
}

QWidget* OnboardingView::featureRow(std::string_view symbol, const QString& title, const QString& detail,
                                    QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto* icon = stepSymbol(symbol, 18, row->palette().color(QPalette::Highlight), row);
    icon->setObjectName(QStringLiteral("featureSymbol"));
    // A fixed width makes the texts of stacked rows start at the same place, 30 points in,
    // whatever the symbol's own width.
    icon->setFixedWidth(20);
    layout->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* heading = FormText::label(title, Role::callout, Tone::primary, row);
    QFont medium = heading->font();
    medium.setWeight(QFont::Medium);
    // A changed copy of the font is set back, because font() gives a read-only reference.
    heading->setFont(medium);
    texts->addWidget(heading);
    texts->addWidget(FormText::label(detail, Role::caption, Tone::secondary, row));
    layout->addLayout(texts, 1);
    return row;
}

// Built from fixed texts alone: unlike the other steps, it reads no state and connects to nothing.
QWidget* OnboardingView::welcomeStep()
{
    auto* step = new QWidget(this);
    QVBoxLayout* layout = column(step, 16);
    auto* icon = new QLabel(step);
    icon->setPixmap(AppIcon::make().pixmap(76, 76));
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    auto* title = FormText::label(tr("Welcome to Korvane"), Role::title, Tone::primary, step, false);
    title->setObjectName(QStringLiteral("sheetTitle"));
    layout->addWidget(title, 0, Qt::AlignHCenter);
    auto* line =
        FormText::label(tr("Know what an app really costs — before you buy it."), Role::callout, Tone::secondary, step);
    line->setAlignment(Qt::AlignHCenter);
    layout->addWidget(line);
    layout->addSpacing(6);
    auto* features = new QVBoxLayout;
    features->setSpacing(12);
    features->addWidget(featureRow("magnifyingglass", tr("Search that actually filters"),
                                   tr("By price, rating, size, category, in-app purchases and more."), step));
    features->addWidget(
        featureRow("tag.fill", tr("Price drops and alerts"),
                   tr("Korvane records prices over time and tells you when something you want gets cheaper."), step));
    features->addWidget(featureRow(
        "checkmark.seal.fill", tr("Know before you buy"),
        tr("Real ratings for Mac apps, full version history, and whether an app is still maintained."), step));
    auto* centred = new QHBoxLayout;
    centred->addStretch();
    centred->addLayout(features, 4);
    centred->addStretch();
    layout->addLayout(centred);
    // The closing stretch takes up the spare height, so the contents stay together at the top.
    layout->addStretch();
    return step;
}

// The choices act at once on the app state, with no confirm step, so the library step's scan
// already uses the storefront chosen here.
QWidget* OnboardingView::storeStep()
{
    auto* step = new QWidget(this);
    QVBoxLayout* layout = column(step, 18);
    layout->addWidget(stepHeader(tr("Choose your store"),
                                 tr("Prices and charts differ by country. You can change these any time from the "
                                    "toolbar."),
                                 step));
    auto* platformBlock = new QVBoxLayout;
    platformBlock->setSpacing(8);
    auto* platformTitle = FormText::label(tr("Platform"), Role::caption, Tone::secondary, step, false);
    platformBlock->addWidget(platformTitle);
    auto* segments = new QHBoxLayout;
    segments->setSpacing(0);
    auto* group = new QButtonGroup(step);
    group->setExclusive(true);
    // Matched to kAllPlatforms by position: the order must be the same, and a further platform
    // needs a further symbol, or the loop reads past the end.
    static constexpr std::string_view symbols[] = {"macbook", "iphone", "ipad"};
    for (std::size_t i = 0; i < kAllPlatforms.size(); ++i) {
        auto* segment = new QToolButton(step);
        segment->setObjectName(QStringLiteral("platform_") + QString::fromUtf8(rawValue(kAllPlatforms[i])));
        segment->setText(StorePickers::platformTitle(static_cast<int>(i)));
        segment->setIcon(iconForSymbol(symbols[i]));
        segment->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        segment->setCheckable(true);
        segment->setMinimumWidth(100);
        // Checked before the button joins the group and before the handler below is attached, so
        // showing the current platform does not count as a choice.
        segment->setChecked(kAllPlatforms[i] == m_context.appState.platform());
        // The button's id is its index in kAllPlatforms. The handlers below rely on that to turn
        // an id into a platform and back.
        group->addButton(segment, static_cast<int>(i));
        segments->addWidget(segment);
    }
    segments->addStretch();
    SegmentChoice::onChosen(
        *group, step, [this](int id) { m_context.appState.setPlatform(kAllPlatforms[static_cast<std::size_t>(id)]); });
    // The way back: a platform changed elsewhere, such as in the toolbar, moves the selection
    // here. The group is the connection's context, so the connection ends when the step and its
    // group are destroyed.
    connect(&m_context.appState, &AppState::platformChanged, group, [this, group] {
        // Turns the platform into its position, which is the button's id: the second entry gives
        // 1.
        const auto at = std::find(kAllPlatforms.begin(), kAllPlatforms.end(), m_context.appState.platform());
        SegmentChoice::show(*group, static_cast<int>(at - kAllPlatforms.begin()));
    });
    platformBlock->addLayout(segments);
    layout->addLayout(platformBlock);

    auto* storefrontBlock = new QVBoxLayout;
    storefrontBlock->setSpacing(8);
    storefrontBlock->addWidget(FormText::label(tr("Storefront"), Role::caption, Tone::secondary, step, false));
    auto* picker = new QComboBox(step);
    picker->setObjectName(QStringLiteral("storefrontPicker"));
    picker->setAccessibleName(tr("Storefront"));
    picker->setMaximumWidth(280);
    StorePickers::fillStorefronts(*picker, QStringLiteral("  "));
    StorePickers::bindStorefront(*picker, m_context.appState);
    storefrontBlock->addWidget(picker);
    storefrontBlock->addWidget(
        FormText::label(tr("Detected from your system's region — change it if you buy from a different store."),
                        Role::caption, Tone::tertiary, step));
    layout->addLayout(storefrontBlock);
    layout->addStretch();
    return step;
}

// The step keeps no scan state of its own. The buttons start a scan in the service, the service's
// signals call `refresh`, and that rebuilds the scan line from what the service reports.
QWidget* OnboardingView::libraryStep()
{
    auto* step = new QWidget(this);
    QVBoxLayout* layout = column(step, 18);
    layout->addWidget(stepHeader(tr("Find the apps you already own"),
                                 tr("Korvane can look through your Applications folder and match what it finds to the "
                                    "App Store, so My Apps starts out full instead of empty."),
                                 step));
    auto* features = new QVBoxLayout;
    features->setSpacing(10);
    features->addWidget(featureRow("arrow.down.app.fill", tr("Updates you haven't installed"),
                                   DesktopTexts::text(DesktopTexts::kInstalledVersionFeature), step));
    features->addWidget(featureRow("tag.fill", tr("Sales on apps you own"),
                                   tr("Apps you already bought still show up in Deals when they drop."), step));
    features->addWidget(featureRow("internaldrive.fill", tr("What each one takes up"),
                                   tr("Sizes measured on disk, not the download size."), step));
    layout->addLayout(features);
    layout->addStretch();

    // Added after the stretch, so the scan line and the privacy note sit at the bottom of the
    // step.
    auto* scanLine = new QStackedWidget(step);
    scanLine->setObjectName(QStringLiteral("scanLine"));
    layout->addWidget(scanLine);
    layout->addWidget(
        FormText::label(DesktopTexts::text(DesktopTexts::kScanPrivacyNote), Role::caption, Tone::tertiary, step));
    auto& myApps = m_context.myApps;
    // The country is read at the click, not when the step is built, so a storefront changed in the
    // meantime counts. The lambda is copied into `refresh`, which attaches it to each new button.
    const auto startScan = [this] {
        // The scan belongs to the service: it runs to its end whatever happens to the sheet.
        m_context.myApps.scan(m_context.appState.country());
    };
    // The order of the tests is the rule: a running scan hides earlier results, and a summary wins
    // over an error when the service holds both. With none of the three, the button for a first
    // scan is offered.
    const auto refresh = [this, scanLine, startScan] {
        auto& service = m_context.myApps;
        QVBoxLayout* row = freshColumn(scanLine);
        QWidget* line = row->parentWidget();
        if (service.isScanning()) {
            auto* busy = new QHBoxLayout;
            busy->setSpacing(8);
            auto* spinner = new QProgressBar(line);
            // An empty range turns the bar into a busy indicator with no percentage.
            spinner->setRange(0, 0);
            spinner->setMaximumSize(60, 8);
            spinner->setTextVisible(false);
            busy->addWidget(spinner);
            // The service's progress text is optional; until there is one, a general text stands
            // in.
            busy->addWidget(
                FormText::label(service.progress() ? QString::fromStdString(*service.progress()) : tr("Scanning…"),
                                Role::callout, Tone::secondary, line));
            row->addLayout(busy);
        } else if (service.lastSummary()) {
            row->addWidget(statusLabel("checkmark.circle.fill",
                                       QString::fromStdString(service.lastSummary()->message()), Tone::success,
                                       Role::callout, line));
        } else if (service.lastError()) {
            row->addWidget(statusLabel("exclamationmark.triangle.fill", QString::fromStdString(*service.lastError()),
                                       Tone::warning, Role::callout, line));
            auto* again = new QPushButton(tr("Try Again"), line);
            again->setObjectName(QStringLiteral("tryAgainButton"));
            // The page is the context, so the connection goes away with the button when the line
            // is rebuilt.
            connect(again, &QPushButton::clicked, line, startScan);
            row->addWidget(again, 0, Qt::AlignLeft);
        } else {
            auto* scan = new QPushButton(iconForSymbol("magnifyingglass.circle"), tr("Scan Applications Folder"), line);
            scan->setObjectName(QStringLiteral("scanButton"));
            connect(scan, &QPushButton::clicked, line, startScan);
            row->addWidget(scan, 0, Qt::AlignLeft);
        }
    };
    // A list of member pointers needs one common type, so a signal with other parameters cannot
    // simply be added here. Several may fire for one change; each rebuilds the line from the
    // service's current state, so their order does not affect what is shown in the end.
    for (const auto signal : {&MyAppsService::isScanningChanged, &MyAppsService::progressChanged,
                              &MyAppsService::lastSummaryChanged, &MyAppsService::lastErrorChanged}) {
        connect(&myApps, signal, scanLine, refresh);
    }
    // Signals tell of changes only. This first call shows the present state, such as a scan
    // already running when the step is built.
    refresh();
    return step;
}

// Builds all three bodies once, the placeholders, the list and the failure text, and then switches
// between them as the view's loading state changes.
QWidget* OnboardingView::watchStep()
{
    auto* step = new QWidget(this);
    QVBoxLayout* layout = column(step, 14);
    layout->addWidget(stepHeader(tr("Start tracking prices"),
                                 tr("Pick a few paid apps to watch. Korvane checks their prices in the background and "
                                    "notifies you when they drop — and the more it tracks, the better the Deals feed "
                                    "gets."),
                                 step));
    auto* body = new QStackedWidget(step);
    body->setObjectName(QStringLiteral("watchBody"));
    auto* skeleton = new SkeletonGrid(body);
    skeleton->setObjectName(QStringLiteral("suggestionsLoading"));
    auto* list = new QListView(body);
    list->setObjectName(QStringLiteral("suggestionList"));
    list->setAccessibleName(tr("Suggested apps"));
    list->setModel(m_suggestionModel);
    // setItemDelegate does not take ownership, so the delegate is made a child of the list and is
    // destroyed with it.
    list->setItemDelegate(new SuggestionTileDelegate(list));
    list->setViewMode(QListView::IconMode);
    list->setFlow(QListView::LeftToRight);
    list->setWrapping(true);
    // Arranges the tiles anew on each resize; by default the list would keep the columns of its
    // first layout.
    list->setResizeMode(QListView::Adjust);
    // Icon mode lets items be dragged about by default, and Static pins the tiles to their grid.
    list->setMovement(QListView::Static);
    // The cells take their width from the view's: no size is cached across a resize.
    list->setUniformItemSizes(false);
    list->setSpacing(0);
    // The sheet has room for every suggestion in its columns; without a scroll bar's room kept
    // aside, the tiles fill the list's width and stand centred in it.
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setFrameShape(QFrame::NoFrame);
    // Leaves the viewport unfilled, so the sheet's own background shows between the tiles.
    list->viewport()->setAutoFillBackground(false);
    auto* unavailable = new QWidget(body);
    unavailable->setObjectName(QStringLiteral("suggestionsUnavailable"));
    auto* empty = new QVBoxLayout(unavailable);
    empty->addStretch();
    empty->addWidget(
        stepSymbol("wifi.exclamationmark", 32, ViewTints::secondaryText(unavailable->palette()), unavailable), 0,
        Qt::AlignHCenter);
    auto* heading = FormText::label(tr("Couldn't load suggestions"), Role::title, Tone::primary, unavailable, false);
    empty->addWidget(heading, 0, Qt::AlignHCenter);
    // Why, when a chart could not be read: the failure's own words.
    auto* reason = FormText::label(QString(), Role::callout, Tone::secondary, unavailable);
    reason->setObjectName(QStringLiteral("suggestionsFailure"));
    reason->setAlignment(Qt::AlignHCenter);
    empty->addWidget(reason);
    auto* note = FormText::label(DesktopTexts::text(DesktopTexts::kWatchlistShortcutNote), Role::callout,
                                 Tone::secondary, unavailable);
    note->setAlignment(Qt::AlignHCenter);
    empty->addWidget(note);
    empty->addStretch();
    body->addWidget(skeleton);
    body->addWidget(list);
    body->addWidget(unavailable);
    layout->addWidget(body, 1);
    // Loading comes first, then any suggestions, then the failure page. A failure that still left
    // some suggestions therefore shows the list, and its reason is set on a page that stays
    // hidden.
    const auto refresh = [this, body, skeleton, list, unavailable, reason] {
        reason->setText(m_suggestionsFailure.value_or(QString()));
        // Hidden rather than left blank, so that the layout keeps no space for an absent reason.
        reason->setVisible(m_suggestionsFailure.has_value());
        // The casts give the branches a common type, as a pointer to the grid and one to the list
        // do not convert to each other.
        body->setCurrentWidget(m_isLoading              ? static_cast<QWidget*>(skeleton)
                               : !m_suggestions.empty() ? static_cast<QWidget*>(list)
                                                        : unavailable);
    };
    connect(this, &OnboardingView::suggestionsChanged, body, refresh);
    // Needed because the suggestions may have arrived, or failed, before this step was built.
    refresh();
    return step;
}

// The permission block follows the notifier as the scan line follows its service: each change
// replaces the block's single page with one for the current status.
QWidget* OnboardingView::notificationsStep()
{
    auto* step = new QWidget(this);
    QVBoxLayout* layout = column(step, 18);
    layout->addWidget(stepHeader(tr("Get told when prices drop"),
                                 tr("Price checks run in the background. A notification is how you find out about a "
                                    "drop without having to remember to look."),
                                 step));
    auto* features = new QVBoxLayout;
    features->setSpacing(10);
    features->addWidget(
        featureRow("arrow.down.circle.fill", tr("Price drops"), tr("When a watched app gets cheaper."), step));
    features->addWidget(
        featureRow("gift.fill", tr("Gone free"), tr("When a paid app becomes free — often briefly."), step));
    features->addWidget(
        featureRow("target", tr("Your target price"), tr("When an app finally reaches the price you set."), step));
    layout->addLayout(features);
    layout->addStretch();
    auto* block = new QStackedWidget(step);
    block->setObjectName(QStringLiteral("permissionBlock"));
    layout->addWidget(block);
    auto& notifier = m_context.notifier;
    const auto refresh = [this, block] {
        auto& shownNotifier = m_context.notifier;
        // This local hides the helper function of the same name for the rest of the lambda.
        QVBoxLayout* column = freshColumn(block);
        QWidget* content = column->parentWidget();
        switch (shownNotifier.authorizationStatus()) {
        // The one status in which permission can be asked for here, and so the one with a button.
        case NotificationAuthorization::notDetermined: {
            auto* enable = new QPushButton(iconForSymbol("bell.badge"), tr("Enable Notifications"), content);
            enable->setObjectName(QStringLiteral("enableNotificationsButton"));
            enable->setMinimumHeight(34);
            AppStyle::makeProminent(*enable);
            // The click just sends the request; the block changes when the notifier signals a new
            // status or an error.
            connect(enable, &QPushButton::clicked, content, [this] { m_context.notifier.requestPermission(); });
            column->addWidget(enable);
            // An error from the last request takes the place of the note about skipping, while the
            // button stays above it for another attempt.
            if (shownNotifier.lastPermissionError()) {
                column->addWidget(statusLabel("exclamationmark.triangle.fill", *shownNotifier.lastPermissionError(),
                                              Tone::warning, Role::caption, content));
            } else {
                column->addWidget(FormText::label(
                    tr("You can skip this — alerts are still recorded in the Alerts section either way."),
                    Role::caption, Tone::tertiary, content));
            }
            break;
        }
        // Offers no button; the text beneath the heading takes its place.
        case NotificationAuthorization::denied:
            column->addWidget(statusLabel("bell.slash", tr("Notifications are turned off"), Tone::warning,
                                          Role::callout, content, QFont::Medium));
            column->addWidget(FormText::label(DesktopTexts::text(DesktopTexts::kNotificationsOffOnboarding),
                                              Role::caption, Tone::secondary, content));
            break;
        case NotificationAuthorization::authorized:
            column->addWidget(statusLabel("checkmark.circle.fill", tr("Notifications are on"), Tone::success,
                                          Role::callout, content, QFont::Medium));
            column->addWidget(FormText::label(tr("You'll get a banner when a watched app drops in price."),
                                              Role::caption, Tone::secondary, content));
            break;
        }
    };
    connect(&notifier, &Notifier::authorizationChanged, block, refresh);
    // Watched apart from the status: a request that fails can leave the status undetermined, and
    // then the error alone has changed.
    connect(&notifier, &Notifier::lastPermissionErrorChanged, block, refresh);
    refresh();
    // Asked for last, with the signals connected and a first page in place, so that an answer
    // reaches the block whether it comes during the call or later. Until then the block shows the
    // status the notifier already had.
    notifier.refreshAuthorizationStatus();
    return step;
}

} // namespace korvane
