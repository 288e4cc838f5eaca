/*
 * Builds a fixed-size sheet that lists the release notes above a row of two buttons. The
 * constructor lays out the header, one row for each entry of `items()` and the buttons. Both
 * buttons end in `m_dismiss`, which the owner supplies, as the sheet does not close itself. The
 * command-line button first stores which settings tab to show and then asks for the settings
 * window through the app's signals. `showEvent` finds the Continue button by its object name, so
 * that name has to match in both places.
 */
#include "views/onboarding/WhatsNewView.h"

#include "app/AppDefaults.h"
#include "app/AppIcon.h"
#include "app/AppSignals.h"
#include "app/AppState.h"
#include "components/AppStyle.h"
#include "components/DefaultButton.h"
#include "components/Divider.h"
#include "components/TintedSymbol.h"
#include "models/WhatsNew.h"
#include "platform/SettingsKeys.h"
#include "views/settings/FormText.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvane {

namespace {

using FormText::Role;
using FormText::Tone;

} // namespace

// The table holds the source literals: QT_TR_NOOP only marks them for translation, and the
// constructor passes title and detail to `tr` when it builds a row. The returned reference stays
// valid after the call because the array is a function-local static.
const std::array<WhatsNewView::Item, 3>& WhatsNewView::items()
{
    static const std::array<Item, 3> notes{{
        {"bell.badge", QT_TR_NOOP("Subscription price alerts"),
         QT_TR_NOOP("Korvane now watches the in-app purchases and subscriptions of apps on your watchlist, and tells "
                    "you when one gets cheaper or more expensive.")},
        {"tag", QT_TR_NOOP("See the old price"),
         QT_TR_NOOP("An app's page shows what a purchase used to cost after its price changes.")},
        {"terminal", QT_TR_NOOP("On the command line too"),
         QT_TR_NOOP("korvane purchase-history shows recorded in-app prices, so you or an AI agent can check whether a "
                    "subscription went up.")},
    }};
    return notes;
}

// `dismiss` has to be callable, since both buttons call it without checking for an empty function.
WhatsNewView::WhatsNewView(const PageContext& context, std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_dismiss(std::move(dismiss))
{
    setObjectName(QStringLiteral("whatsNewSheet"));
    setWindowTitle(tr("What's New in Korvane"));
    setFixedSize(520, 400);

    auto* content = new QVBoxLayout;
    content->setContentsMargins(28, 28, 28, 28);
    content->setSpacing(22);
    auto* header = new QHBoxLayout;
    header->setSpacing(14);
    auto* icon = new QLabel(this);
    icon->setPixmap(AppIcon::make().pixmap(56, 56));
    header->addWidget(icon, 0, Qt::AlignVCenter);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(3);
    // The version is passed with its explicit length, so it needs no terminating null.
    auto* title = FormText::label(
        tr("What's new in Korvane %1").arg(QLatin1String(WhatsNew::kVersion.data(), WhatsNew::kVersion.size())),
        Role::title, Tone::primary, this, false);
    title->setObjectName(QStringLiteral("sheetTitle"));
    titles->addWidget(title);
    titles->addWidget(
        FormText::label(tr("Know when a subscription changes price."), Role::callout, Tone::secondary, this, false));
    header->addLayout(titles, 1);
    content->addLayout(header);

    auto* list = new QVBoxLayout;
    list->setSpacing(16);
    for (const Item& item : items()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        auto* symbol = new QLabel(this);
        symbol->setObjectName(QStringLiteral("itemSymbol"));
        symbol->setPixmap(tintedSymbol(QString::fromLatin1(item.symbol), palette().color(QPalette::Highlight), 20,
                                       devicePixelRatioF()));
        // Wider than the 20-pixel symbol, so that the texts of all rows line up: 28 margin + 28
        // column + 12 spacing puts them 68 pixels from the left edge.
        symbol->setFixedWidth(28);
        symbol->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        row->addWidget(symbol, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* itemTitle = FormText::label(tr(item.title), Role::callout, Tone::primary, this);
        // The weight is changed on a copy of the label's font, which keeps the size its role gave
        // it.
        QFont medium = itemTitle->font();
        medium.setWeight(QFont::Medium);
        itemTitle->setFont(medium);
        itemTitle->setObjectName(QStringLiteral("itemTitle"));
        texts->addWidget(itemTitle);
        texts->addWidget(FormText::label(tr(item.detail), Role::callout, Tone::secondary, this));
        row->addLayout(texts, 1);
        list->addLayout(row);
    }
    content->addLayout(list);
    content->addStretch();

    QFrame* divider = makeDivider(this);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(16, 16, 16, 16);
    auto* commandLine = new QPushButton(tr("Set Up Command Line…"), this);
    commandLine->setObjectName(QStringLiteral("commandLineButton"));
    auto* done = new QPushButton(tr("Continue"), this);
    done->setObjectName(QStringLiteral("dismissButton"));
    makeDefaultButton(*done);
    AppStyle::makeProminent(*done);
    buttons->addWidget(commandLine);
    buttons->addStretch();
    buttons->addWidget(done);

    // This outer layout has no margins while `content` and `buttons` carry their own, which lets
    // the divider run from edge to edge. The stretch of 1 gives `content` the height that the
    // other two leave.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(content, 1);
    layout->addWidget(divider);
    layout->addLayout(buttons);
    connect(commandLine, &QPushButton::clicked, this, &WhatsNewView::openCommandLineSettings);
    connect(done, &QPushButton::clicked, this, [this] { m_dismiss(); });
}

void WhatsNewView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The command-line button was created earlier and so comes before this one in the tab order;
    // setting the focus here makes Continue the one that answers the keyboard.
    if (auto* done = findChild<QPushButton*>(QStringLiteral("dismissButton"))) {
        done->setFocus();
    }
}

void WhatsNewView::openCommandLineSettings()
{
    // The tab is stored before the signal goes out, so that a settings window opened by it can
    // already read the new value. Dismissing comes last, and no member is touched after it,
    // because the owner may destroy the sheet in that call.
    m_context.appState.defaults().set(SettingsKeys::settingsTab.key, "commandLine");
    emit m_context.appSignals.openSettings();
    m_dismiss();
}

} // namespace korvane
