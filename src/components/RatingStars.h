#pragma once

#include <QWidget>
#include <array>
#include <optional>

class QPainter;

namespace korvane {

/// The store's average rating as five stars to the nearest half, with the number of ratings beside
/// them; a dash when there is nothing to show yet.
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

    /// The space the stars or the dash take.
    static QSizeF size(std::optional<double> rating, std::optional<int> count);
    /// Draws them with their top-left corner at `origin`, centred vertically in `height`.
    static void paint(QPainter& painter, QPointF origin, double height, std::optional<double> rating,
                      std::optional<int> count, const QPalette& palette);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<double> m_rating;
    std::optional<int> m_count;
};

} // namespace korvane
