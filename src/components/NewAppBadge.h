#pragma once

#include "models/Date.h"

#include <QCoreApplication>
#include <QPalette>
#include <QRectF>
#include <QString>

class QPainter;

namespace korvane {

class UserDefaults;
struct ITunesApp;

/// The pink "NEW" capsule that the result list's items paint on an app released within the user's
/// chosen number of months, and its help text.
class NewAppBadge
{
    Q_DECLARE_TR_FUNCTIONS(NewAppBadge)

public:
    /// Whether and how recent an app must be to carry the capsule ("showNewBadge", "newAppMonths").
    struct Settings
    {
        bool show = true;
        int months = 3;

        static Settings read(const UserDefaults& defaults);
        bool shows(const ITunesApp& app, Date now = Date::now()) const;
    };

    /// "NEW" at 9 points heavy, padded 5 points across and 2 up and down.
    static QSizeF size();
    /// Draws the capsule with its top-left corner at `origin`.
    static void paint(QPainter& painter, QPointF origin, const QPalette& palette);

    /// "Released 2 months ago", "Released less than a month ago", or "Recently released".
    static QString helpText(const ITunesApp& app, Date now);
};

} // namespace korvane
