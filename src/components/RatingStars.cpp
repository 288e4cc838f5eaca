/*
 * Turns an average rating and a count into five stars with the count beside them, or into a dash
 * while there is nothing to show. showsStars() makes that choice for measuring, painting and the
 * spoken description alike. The static size() and paint() also serve items that draw without a
 * widget, and their overloads for an app add a warning mark for a failed read. The widget stores
 * rating, count and failure text and passes the first two on when it paints.
 */
#include "components/RatingStars.h"

#include "components/Formatters.h"
#include "components/Symbols.h"
#include "components/Theme.h"

#include <QPainter>
#include <QStringBuilder>
#include <cmath>

namespace korvane {

namespace {

// Symbols set at 9 points take about 12 pixels at 96 dots per inch.
constexpr double kStarSide = 11.0;
constexpr double kStarGap = 1.0;
constexpr double kPartGap = 4.0;

// Shared by size() and paint(), so the measured width belongs to the character drawn.
QString dash()
{
    return QString(QChar(0x2014));
}

} // namespace

RatingStars::RatingStars(std::optional<double> rating, std::optional<int> count, QWidget* parent)
    : QWidget(parent)
{
    setRating(rating, count);
}

void RatingStars::setRating(std::optional<double> rating, std::optional<int> count)
{
    m_rating = rating;
    m_count = count;
    // The description depends on both values, so it is renewed only after both are stored.
    describe();
    updateGeometry();
    update();
}

void RatingStars::setFailure(const QString& why)
{
    // Only the words change, as the widget draws the same dash with or without a failure; hence no
    // new layout or repaint. An empty text brings the ordinary dash tooltip back.
    m_failure = why;
    describe();
}

void RatingStars::describe()
{
    if (showsStars(m_rating, m_count)) {
        // Stars explain themselves, so a tooltip left from the dash is cleared.
        setToolTip(QString());
        // Rounds to one decimal place: 4.4667 becomes 44.667, then 45, then 4.5.
        const QString stars = Formatters::decimal(std::round(*m_rating * 10) / 10);
        setAccessibleName(*m_count == 1
                              ? tr("%1 out of 5 stars, 1 rating").arg(stars)
                              : tr("%1 out of 5 stars, %2 ratings").arg(stars, Formatters::decimal(*m_count)));
        return;
    }
    const QString why = m_failure.isEmpty() ? dashToolTip(m_count) : tr("Rating couldn't be loaded: %1").arg(m_failure);
    setToolTip(why);
    setAccessibleName(why);
}

std::array<RatingStars::Star, 5> RatingStars::stars(double rating)
{
    std::array<Star, 5> result{};
    for (int i = 0; i < 5; ++i) {
        // Each star covers one point and is rounded to the nearest half. For 3.6 the first three
        // are full, the fourth is half, since 3.6 reaches 3.25 but not 3.75, and the fifth is
        // empty.
        result[static_cast<std::size_t>(i)] = rating >= i + 0.75   ? Star::full
                                              : rating >= i + 0.25 ? Star::half
                                                                   : Star::empty;
    }
    return result;
}

QString RatingStars::symbolName(Star star)
{
    switch (star) {
    case Star::full:
        return QStringLiteral("star.fill");
    case Star::half:
        return QStringLiteral("star.leadinghalf.filled");
    case Star::empty:
        break;
    }
    return QStringLiteral("star");
}

bool RatingStars::showsStars(std::optional<double> rating, std::optional<int> count)
{
    // A count of 0 gives no stars even if a rating is present. Callers dereference both values
    // once this is true.
    return rating && count && *count > 0;
}

QString RatingStars::countText(int count)
{
    return QLatin1Char('(') % Formatters::compactCount(count) % QLatin1Char(')');
}

QString RatingStars::dashToolTip(std::optional<int> count)
{
    // A known count of 0 means nobody has rated yet; a missing count means it has not been read.
    return count && *count == 0 ? tr("No ratings yet") : tr("Rating not loaded yet");
}

QString RatingStars::dashToolTip(const ITunesApp& app)
{
    if (showsFailure(app)) {
        return tr("Rating couldn't be loaded: %1").arg(QString::fromStdString(*app.flagsFailure));
    }
    return dashToolTip(app.userRatingCount);
}

bool RatingStars::showsFailure(const ITunesApp& app)
{
    // A rating that can be shown wins over a recorded failure, so the warning mark replaces only
    // the dash. When this is true, flagsFailure has a value.
    return app.flagsFailure && !showsStars(app.averageUserRating, app.userRatingCount);
}

QSizeF RatingStars::size(const ITunesApp& app)
{
    if (showsFailure(app)) {
        // The mark is one star wide, but the height also allows for a line of the caption font,
        // like the other forms.
        return {kStarSide, std::max(kStarSide, QFontMetricsF(Theme::font(Theme::TextStyle::caption2)).height())};
    }
    return size(app.averageUserRating, app.userRatingCount);
}

void RatingStars::paint(QPainter& painter, QPointF origin, double height, const ITunesApp& app, const QPalette& palette)
{
    if (!showsFailure(app)) {
        // Everything but a failure goes to the overload below, so both draw the same stars and
        // dash.
        paint(painter, origin, height, app.averageUserRating, app.userRatingCount, palette);
        return;
    }
    const QRectF mark(origin.x(), origin.y() + (height - kStarSide) / 2, kStarSide, kStarSide);
    Symbols::paint(painter, QStringLiteral("exclamationmark.triangle"), mark, Theme::secondary(palette));
}

QSizeF RatingStars::size(std::optional<double> rating, std::optional<int> count)
{
    const QFontMetricsF metrics(Theme::font(Theme::TextStyle::caption2));
    if (!showsStars(rating, count)) {
        return {metrics.horizontalAdvance(dash()), metrics.height()};
    }
    // Five stars and the four gaps between them: 5 * 11 + 4 * 1 = 59. With the part gap, the count
    // starts 63 from the left.
    const double starsWidth = 5 * kStarSide + 4 * kStarGap;
    return {starsWidth + kPartGap + metrics.horizontalAdvance(countText(*count)),
            std::max(kStarSide, metrics.height())};
}

void RatingStars::paint(QPainter& painter, QPointF origin, double height, std::optional<double> rating,
                        std::optional<int> count, const QPalette& palette)
{
    const QFont font = Theme::font(Theme::TextStyle::caption2);
    const QFontMetricsF metrics(font);
    painter.save();
    painter.setFont(font);
    // Text and stars are centred in the height separately, since the line height and the star side
    // can differ.
    const double textTop = origin.y() + (height - metrics.height()) / 2;
    if (!showsStars(rating, count)) {
        painter.setPen(Theme::tertiary(palette));
        // One unit wider than measured, so that rounding does not cut the character.
        painter.drawText(QRectF(origin.x(), textTop, metrics.horizontalAdvance(dash()) + 1, metrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, dash());
        painter.restore();
        return;
    }
    double x = origin.x();
    const double starTop = origin.y() + (height - kStarSide) / 2;
    const QColor orange = Theme::starOrange(palette);
    for (Star star : stars(*rating)) {
        // An empty star is drawn bold: at this size a regular outline covers each pixel only in part
        // and fades to a pale orange that reads like a filled star. A half star keeps the regular
        // outline, so that its hollow half still shows.
        Symbols::paint(painter, symbolName(star), QRectF(x, starTop, kStarSide, kStarSide), orange,
                       star == Star::empty ? Symbols::Weight::bold : Symbols::Weight::regular);
        x += kStarSide + kStarGap;
    }
    // The loop has already added a star gap after the fifth star, so that is taken off again: 60 +
    // 4 - 1 = 63, the offset size() counts on.
    x += kPartGap - kStarGap;
    const QString text = countText(*count);
    painter.setPen(Theme::secondary(palette));
    painter.drawText(QRectF(x, textTop, metrics.horizontalAdvance(text) + 1, metrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, text);
    painter.restore();
}

QSize RatingStars::sizeHint() const
{
    // toSize() may round the width down, so one pixel is added to keep the closing bracket whole.
    return size(m_rating, m_count).toSize() + QSize(1, 0);
}

void RatingStars::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QPointF(0, 0), height(), m_rating, m_count, palette());
}

} // namespace korvane
