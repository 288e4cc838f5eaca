#pragma once

#include "models/ITunesApp.h"

#include <QWidget>
#include <array>
#include <optional>

class QPainter;

namespace korvane {

/// The store's average rating as five stars to the nearest half, with the number of ratings beside
/// them; a dash when there is nothing to show yet, and a warning mark in a list where it could not be
/// loaded.
class RatingStars : public QWidget
{
    Q_OBJECT

public:
    enum class Star
    {
        full,
        half,
        empty,
    };

    RatingStars(std::optional<double> rating, std::optional<int> count, QWidget* parent = nullptr);

    void setRating(std::optional<double> rating, std::optional<int> count);

    /// Why the rating could not be loaded, which the dash's help and name then tell; empty for none.
    void setFailure(const QString& why);

    QSize sizeHint() const override;

    /// Star i is full from i + 0.75 on and half from i + 0.25 on.
    static std::array<Star, 5> stars(double rating);
    static QString symbolName(Star star);
    /// Stars are drawn only with a rating and a count above 0.
    static bool showsStars(std::optional<double> rating, std::optional<int> count);
    /// "(1.2K)": the count in the locale's compact notation.
    static QString countText(int count);
    /// The help text of the dash: "No ratings yet" for a count of 0, else "Rating not loaded yet".
    static QString dashToolTip(std::optional<int> count);
    /// The help text of an app's dash or warning mark: why its rating could not be loaded, never "No
    /// ratings yet" then; else dashToolTip() of its count.
    static QString dashToolTip(const ITunesApp& app);
    /// A list's rating of the app is not known because the catalog could not be asked.
    static bool showsFailure(const ITunesApp& app);

    /// The space the stars or the dash take.
    static QSizeF size(std::optional<double> rating, std::optional<int> count);
    /// Draws them with their top-left corner at `origin`, centred vertically in `height`.
    static void paint(QPainter& painter, QPointF origin, double height, std::optional<double> rating,
                      std::optional<int> count, const QPalette& palette);
    /// The app's stars, dash or warning mark.
    static QSizeF size(const ITunesApp& app);
    static void paint(QPainter& painter, QPointF origin, double height, const ITunesApp& app, const QPalette& palette);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    /// The help and the accessible name say what shows: the stars and count, or why there are none.
    void describe();

    std::optional<double> m_rating;
    std::optional<int> m_count;
    QString m_failure;
};

} // namespace korvane
