#pragma once

#include "models/ITunesApp.h"

#include <QString>
#include <QWidget>
#include <vector>

namespace korvane {

/// The app's web links under the title "Links": the developer's website, the developer's and the app's
/// store pages. Each row opens its address in the desktop's browser; its tooltip is the full address.
class AppLinksBlock : public QWidget
{
    Q_OBJECT

public:
    struct Link
    {
        QString label;
        QString symbol;
        QString url;

        bool operator==(const Link&) const = default;
    };

    explicit AppLinksBlock(const std::vector<Link>& links, QWidget* parent = nullptr);

    /// The seller's website, the artist's and the app's store pages, in this order, each only when its
    /// field holds an https address: links from store data open only over https.
    static std::vector<Link> links(const ITunesApp& app);
};

} // namespace korvane
