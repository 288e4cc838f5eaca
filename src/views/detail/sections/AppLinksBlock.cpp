/*
 * Turns an app record into a short column of link buttons, in two steps that meet only in the list
 * of links. links() picks and orders the addresses; the constructor then draws one row for each
 * entry, in the order given and without filtering again. The rows are made once, so a changed
 * record needs a new block.
 */
#include "views/detail/sections/AppLinksBlock.h"

#include "components/IconTable.h"
#include "components/Theme.h"
#include "components/ToolTipText.h"
#include "models/Url.h"
#include "platform/UrlPolicy.h"

#include <QDesktopServices>
#include <QLabel>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace korvane {

AppLinksBlock::AppLinksBlock(const std::vector<Link>& links, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("appLinksBlock"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* title = new QLabel(tr("Links"), this);
    title->setFont(Theme::font(Theme::TextStyle::caption));
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, Theme::secondary(palette));
    title->setPalette(palette);
    column->addWidget(title);
    for (const Link& link : links) {
        auto* row = new QToolButton(this);
        row->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        row->setAutoRaise(true);
        row->setCursor(Qt::PointingHandCursor);
        row->setIcon(iconForSymbol(link.symbol.toStdString()));
        row->setText(link.label);
        row->setToolTip(toolTipText(link.url));
        row->setFont(Theme::font(Theme::TextStyle::callout));
        QPalette linkPalette = row->palette();
        linkPalette.setColor(QPalette::ButtonText, Theme::blue(linkPalette));
        row->setPalette(linkPalette);
        // Parsed here and captured by value, so a later click does not depend on the list, which
        // the caller may have dropped by then.
        const QUrl url(link.url, QUrl::StrictMode);
        connect(row, &QToolButton::clicked, this, [url] { QDesktopServices::openUrl(url); });
        column->addWidget(row, 0, Qt::AlignLeft);
    }
}

std::vector<AppLinksBlock::Link> AppLinksBlock::links(const ITunesApp& app)
{
    struct Source
    {
        // Refers into the app instead of copying; the table lives only for this call, so the
        // reference stays valid.
        const std::optional<std::string>& field;
        const char* label;
        const char* symbol;
    };

    const Source sources[] = {
        {app.sellerUrl, "Developer Website", "safari"},
        {app.artistViewUrl, "Developer on the App Store", "person.crop.square"},
        {app.trackViewUrl, "App Store Page", "arrow.up.forward.app"},
    };
    std::vector<Link> links;
    for (const Source& source : sources) {
        // The field's presence is tested first, as the checks after it dereference it. A record
        // with only an https trackViewUrl gives one link, the App Store Page.
        if (source.field && isValidUrl(*source.field) && UrlPolicy::isHttps(*source.field)) {
            links.push_back(
                {tr(source.label), QString::fromUtf8(source.symbol), QString::fromStdString(*source.field)});
        }
    }
    return links;
}

} // namespace korvane
