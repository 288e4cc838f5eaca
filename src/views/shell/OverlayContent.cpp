#include "views/shell/OverlayContent.h"

#include "models/BuildInfo.h"
#include "views/shell/PlaceholderPage.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace korvane {

namespace {

QString text(const char* source)
{
    return QCoreApplication::translate("OverlayContent", source);
}

struct SheetTexts
{
    QString name;
    QString title;
    QString line;
    QString button;
};

SheetTexts textsOf(SheetKind kind)
{
    switch (kind) {
    case SheetKind::onboarding:
        return {QStringLiteral("onboarding"), text("Welcome to Korvane"),
                text("Search, track and compare apps and their prices."), text("Continue")};
    case SheetKind::whatsNew:
        return {QStringLiteral("whatsNew"), text("What's New in Korvane"),
                text("The changes in version %1.").arg(QLatin1String(kAppVersion)), text("Done")};
    case SheetKind::about:
        return {QStringLiteral("about"), text("About Korvane"),
                text("Version %1 (%2)").arg(QLatin1String(kAppVersion), QLatin1String(kAppBuild)), text("Done")};
    }
    return {};
}

} // namespace

// The onboarding, release-notes and About screens take the place of these as they are built.
QWidget* makeSheetContent(SheetKind kind, std::function<void()> dismiss)
{
    const SheetTexts texts = textsOf(kind);
    auto* content = new QWidget;
    content->setObjectName(texts.name + QStringLiteral("Sheet"));
    content->setWindowTitle(texts.title);
    auto* line = new QLabel(texts.line, content);
    line->setTextFormat(Qt::PlainText);
    auto* button = new QPushButton(texts.button, content);
    button->setObjectName("dismissButton");
    button->setDefault(true);
    QObject::connect(button, &QPushButton::clicked, content, [dismiss = std::move(dismiss)] { dismiss(); });

    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(32, 28, 32, 24);
    layout->setSpacing(12);
    auto* title = PlaceholderPage::makeHeading(texts.title, content);
    title->setObjectName("sheetTitle");
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addWidget(line, 0, Qt::AlignHCenter);
    layout->addSpacing(8);
    layout->addWidget(button, 0, Qt::AlignHCenter);
    return content;
}

// The type-ahead palette takes the place of this field as it is built.
QWidget* makeQuickSearchPalette(std::function<void()> close, std::function<void(const ITunesApp&)> onSelect)
{
    Q_UNUSED(onSelect)
    auto* palette = new QFrame;
    palette->setObjectName("quickSearchPalette");
    palette->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    palette->setAutoFillBackground(true);
    palette->setFixedWidth(560);
    auto* field = new QLineEdit(palette);
    field->setObjectName("quickSearchField");
    field->setPlaceholderText(text("Quick Search"));
    field->setAccessibleName(text("Quick Search"));
    palette->setFocusProxy(field);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), palette);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(escape, &QShortcut::activated, palette, [close = std::move(close)] { close(); });

    auto* layout = new QVBoxLayout(palette);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(field);
    return palette;
}

} // namespace korvane
