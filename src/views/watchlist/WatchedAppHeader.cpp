/*
 * Builds a layout, not a widget: it comes back without a parent, and the labels and artwork in it
 * get one only when the caller puts it into a widget's layout.
 */
#include "views/watchlist/WatchedAppHeader.h"

#include "app/ShownText.h"
#include "components/AppArtwork.h"
#include "components/SecondaryTextLevel.h"
#include "components/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace korvane {

QHBoxLayout* watchedAppHeader(const WatchedApp& app, int iconSize, const QString& caption, ImageLoader& images)
{
    auto* name = new QLabel(ShownText::lineFrom(app.name));
    // Without this, QLabel would guess the format and could render a name holding tags as rich
    // text.
    name->setTextFormat(Qt::PlainText);
    name->setFont(Theme::font(Theme::TextStyle::body, QFont::DemiBold));
    auto* below = new QLabel(caption);
    below->setTextFormat(Qt::PlainText);
    below->setFont(Theme::font(Theme::TextStyle::caption));
    SecondaryTextLevel::apply(*below);
    auto* names = new QVBoxLayout;
    names->setSpacing(1);
    names->addWidget(name);
    names->addWidget(below);
    // The two lines stay together beside the icon, whatever height the sheet gives the header.
    names->setAlignment(Qt::AlignVCenter);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 16, 16, 16);
    header->setSpacing(10);
    header->addWidget(new AppArtwork(app.artworkUrl, iconSize, images));
    // The stretch of 1 gives the names all the width the icon leaves.
    header->addLayout(names, 1);
    return header;
}

} // namespace korvane
