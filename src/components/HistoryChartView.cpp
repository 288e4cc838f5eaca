/*
 * Draws a history of samples as a stepped line over a date axis and a value axis, with a card that
 * reads out the hovered sample. reload is the centre: it takes the samples, rebuilds the line and
 * both axes, and ends by placing the hover marks on the new ranges. It runs from setClock, from
 * the timer while the chart is shown, and on showing when the clock has moved on. Pointer moves go
 * the other way, from a position through dateAt to a hovered date, then to the rule, point and
 * card. The constructor builds the parts but draws no samples.
 */
#include "components/HistoryChartView.h"

#include "components/Formatters.h"
#include "components/HistorySeries.h"
#include "models/CalendarDays.h"

#include <QCategoryAxis>
#include <QFontMetrics>
#include <QLabel>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPainter>
#include <QScatterSeries>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>

namespace korvane {

namespace {

constexpr double kDashed = 3;
constexpr int kCardRadius = 7;
/// A symbol of area 70 square points is about 9 points across.
constexpr double kPointSize = 9;
/// Marks of the date axis, the first and last dates of the series included.
constexpr int kDateMarkCount = 4;
/// Between the plot and the view's right edge when no date needs more.
constexpr int kRightMargin = 4;

/// The read-out card: a rounded translucent panel that lets the pointer through.
class ReadoutCard : public QWidget
{
public:
    explicit ReadoutCard(QWidget* parent)
        : QWidget(parent)
    {
        // Moves over the card still reach the chart, so the read-out keeps following the pointer
        // there.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = palette().color(QPalette::Window);
        fill.setAlphaF(0.92f);
        QColor edge = palette().color(QPalette::WindowText);
        edge.setAlphaF(0.15f);
        painter.setPen(QPen(edge, 0.5));
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius, kCardRadius);
    }
};

// A calendar day sits at its own midnight on the user's clock, where the labels read it back.
double toAxis(Date date)
{
    // The axis counts in milliseconds and Date in seconds; dateAt divides by the same 1000 on the
    // way back.
    return localMoment(date).unixTime() * 1000.0;
}

QFont chartFont(const QFont& base, double factor, QFont::Weight weight = QFont::Normal)
{
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * factor);
    font.setWeight(weight);
    return font;
}

} // namespace

HistoryChartView::HistoryChartView(ViewTints::Tint lineTint, QWidget* parent)
    : QChartView(parent)
    , m_now([] { return Date::now(); })
    , m_drawnAt(m_now())
    , m_carry(new QTimer(this))
    , m_lineTint(lineTint)
{
    m_carry->setInterval(kCarryInterval);
    connect(m_carry, &QTimer::timeout, this, [this] { reload(); });
    setRenderHint(QPainter::Antialiasing);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto* chart = new QChart();
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setMargins(QMargins(0, 4, kRightMargin, 0));
    chart->setBackgroundRoundness(0);
    // The view releases the chart it started with without deleting it.
    std::unique_ptr<QChart> initialChart(QChartView::chart());
    setChart(chart);

    m_dates = new QCategoryAxis(chart);
    // Marks stand at their exact values; by default a category's label would sit in the middle of
    // its range.
    m_dates->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    m_values = new QCategoryAxis(chart);
    m_values->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    m_values->setLineVisible(false);
    m_values->setTruncateLabels(false);
    chart->addAxis(m_dates, Qt::AlignBottom);
    chart->addAxis(m_values, Qt::AlignLeft);

    // Drawing order: the rule under the line, the point over it.
    m_rule = new QLineSeries(chart);
    m_line = new QLineSeries(chart);
    m_point = new QScatterSeries(chart);
    m_point->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    m_point->setMarkerSize(kPointSize);
    // A series can be attached to an axis only after both belong to the chart, so the axes were
    // added above.
    for (QXYSeries* series :
         {static_cast<QXYSeries*>(m_rule), static_cast<QXYSeries*>(m_line), static_cast<QXYSeries*>(m_point)}) {
        chart->addSeries(series);
        series->attachAxis(m_dates);
        series->attachAxis(m_values);
    }

    m_card = new ReadoutCard(this);
    auto* stack = new QVBoxLayout(m_card);
    stack->setContentsMargins(8, 5, 8, 5);
    stack->setSpacing(1);
    m_cardTitle = new QLabel(m_card);
    m_cardDetail = new QLabel(m_card);
    for (QLabel* label : {m_cardTitle, m_cardDetail}) {
        label->setTextFormat(Qt::PlainText);
        stack->addWidget(label);
    }
    m_cardTitle->setFont(chartFont(font(), 0.95, QFont::DemiBold));
    m_cardDetail->setFont(chartFont(font(), 0.78));
    m_card->move(kCardInset, kCardInset);
    m_card->hide();
    applyPalette();
}

void HistoryChartView::setClock(std::function<Date()> now, std::chrono::milliseconds interval)
{
    m_now = std::move(now);
    m_carry->setInterval(interval);
    reload();
}

// Picks a step of 1, 2, 5 or 10 times a power of ten, then lists its multiples from at or below
// low to at or above high. For 3 to 47 with a count of 4, the raw step of 11 is 1.1 times 10 and
// becomes 20, which gives 0, 20, 40 and 60. The count steers the step and does not fix how many
// marks come back. minimumStep wins over a finer step: 1 to 3 would get 0.5, but a minimum of 1
// gives 1, 2 and 3.
std::vector<double> HistoryChartView::roundMarks(double low, double high, double minimumStep, int count)
{
    // An empty range would put a zero into the logarithm below, so it is opened upwards by at
    // least 1.
    if (!(high > low)) {
        high = low + std::max(minimumStep, 1.0);
    }
    const double raw = (high - low) / std::max(count, 1);
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double residual = raw / magnitude;
    double step = magnitude * (residual <= 1 ? 1 : residual <= 2 ? 2 : residual <= 5 ? 5 : 10);
    step = std::max(step, minimumStep);
    std::vector<double> marks;
    // The tolerance absorbs division error: 0.3 / 0.1 comes out just under 3 and would otherwise
    // start a whole step too low.
    const double first = std::floor(low / step + 1e-9) * step;
    const double last = std::ceil(high / step - 1e-9) * step;
    // Half a step of slack keeps the last mark in when the repeated additions drift a little above
    // it.
    for (double value = first; value <= last + step / 2; value += step) {
        marks.push_back(std::abs(value) < step * 1e-9 ? 0.0 : value);
    }
    return marks;
}

void HistoryChartView::reload()
{
    m_drawnAt = m_now();
    const auto series = samples();
    QList<QPointF> corners;
    // Each value holds until the next sample, so a change adds a corner at the new date with the
    // old value: 3 on Monday and 5 on Wednesday give Monday 3, Wednesday 3, Wednesday 5. Equal
    // neighbours need no corner.
    for (std::size_t i = 0; i < series.size(); ++i) {
        corners.append(QPointF(toAxis(series[i].date), series[i].value));
        if (i + 1 < series.size() && series[i + 1].value != series[i].value) {
            corners.append(QPointF(toAxis(series[i + 1].date), series[i].value));
        }
    }
    m_line->replace(corners);

    double low = 0;
    double high = 0;
    if (!series.empty()) {
        const auto [minimum, maximum] = std::minmax_element(
            series.begin(), series.end(), [](const Sample& a, const Sample& b) { return a.value < b.value; });
        low = minimum->value;
        high = maximum->value;
    }
    const auto marks = marksFor(low, high);
    // Old marks go first, since the axis refuses a label it already has and a value not above its
    // last one.
    for (const QString& label : m_values->categoriesLabels()) {
        m_values->remove(label);
    }
    if (!marks.empty()) {
        // The first category spans from the start value to the first mark, and starting a hair
        // lower gives it a width.
        m_values->setStartValue(marks.front().value - 1e-9);
        m_values->setRange(marks.front().value, marks.back().value);
        for (const AxisMark& mark : marks) {
            m_values->append(mark.label, mark.value);
        }
    }
    m_values->setReverse(reversedAxis());

    Date first = series.empty() ? now().addingSeconds(-86400) : localMoment(series.front().date);
    Date last = series.empty() ? now() : localMoment(series.back().date);
    // A single date, or equal ones, would leave the axis without a span, so it is widened on both
    // sides.
    if (!(last > first)) {
        first = first.addingSeconds(-HistorySeries::kCarryAfterSeconds);
        last = last.addingSeconds(HistorySeries::kCarryAfterSeconds);
    }
    markDates(first, last);
    updateHoverMarks();
}

// Evenly spaced dates from the first to the last, written as every other date of the window is (Qt's
// date axis would take its words and digits from Qt's locale): times of day within a day, days within
// about ten months, months beyond.
void HistoryChartView::markDates(Date first, Date last)
{
    for (const QString& label : m_dates->categoriesLabels()) {
        m_dates->remove(label);
    }
    const double start = toAxis(first);
    const double end = toAxis(last);
    m_dates->setStartValue(start - 1);
    m_dates->setRange(start, end);
    const double span = last.secondsSince(first);
    for (int i = 0; i < kDateMarkCount; ++i) {
        // Divides by one less than the mark count so that both ends get a mark: a 30-day span is
        // marked at days 0, 10, 20 and 30.
        const double at = start + (end - start) * i / (kDateMarkCount - 1);
        const Date date = Date::fromUnixTime(at / 1000.0);
        const QString label = span < 86400         ? Formatters::shortTime(date)
                              : span < 300 * 86400 ? Formatters::dateFields(date, "MMMd")
                                                   : Formatters::dateFields(date, "yMMM");
        // The axis keeps one mark per label: a date that reads as the one before it is left out.
        m_dates->append(label, at);
    }
    keepRoomForTheLastDate();
}

// The last date is written centred on the plot's right end: the chart's margin holds its right half.
void HistoryChartView::keepRoomForTheLastDate()
{
    const QStringList labels = m_dates->categoriesLabels();
    // A label 60 wide needs 30 for its half and gets a margin of 32, while a very narrow one keeps
    // the usual margin.
    const int half = labels.isEmpty() ? 0 : QFontMetrics(m_dates->labelsFont()).horizontalAdvance(labels.last()) / 2;
    QMargins margins = chart()->margins();
    margins.setRight(std::max(kRightMargin, half + 2));
    chart()->setMargins(margins);
}

QList<QPointF> HistoryChartView::stepLine() const
{
    return m_line->points();
}

std::vector<HistoryChartView::AxisMark> HistoryChartView::axisMarks() const
{
    std::vector<AxisMark> marks;
    for (const QString& label : m_values->categoriesLabels()) {
        marks.push_back({m_values->endValue(label), label});
    }
    return marks;
}

QStringList HistoryChartView::dateLabels() const
{
    return m_dates->categoriesLabels();
}

bool HistoryChartView::isAxisReversed() const
{
    return m_values->isReverse();
}

std::optional<Date> HistoryChartView::dateAt(QPointF position) const
{
    const QRectF plot = chart()->plotArea();
    // Without a plot area or a date range there is nothing to map, and the division below needs a
    // width.
    if (plot.isEmpty() || m_dates->min() >= m_dates->max()) {
        return std::nullopt;
    }
    // The inverse of the drawn date scale, also left and right of the plot area.
    const QPointF scene = mapToScene(position.toPoint());
    // With a plot from 40 to 440, an x of 140 is a share of 0.25, a quarter of the way through the
    // dates; left of the plot the share is negative and the date lies before the first.
    const double share = (chart()->mapFromScene(scene).x() - plot.left()) / plot.width();
    return Date::fromUnixTime((m_dates->min() + share * (m_dates->max() - m_dates->min())) / 1000.0);
}

std::optional<HistoryChartView::Sample> HistoryChartView::sampleAt(QPointF position) const
{
    const auto date = dateAt(position);
    if (!date) {
        return std::nullopt;
    }
    return nearestSample(*date);
}

QStringList HistoryChartView::readoutLines() const
{
    return hoveredSample() ? readoutFor() : QStringList();
}

void HistoryChartView::mouseMoveEvent(QMouseEvent* event)
{
    // The hovered date has to be set before the marks are drawn, since updateHoverMarks asks for
    // the hovered sample.
    setHovered(dateAt(event->position()));
    updateHoverMarks();
    hoverChanged();
    QChartView::mouseMoveEvent(event);
}

void HistoryChartView::leaveEvent(QEvent* event)
{
    setHovered(std::nullopt);
    updateHoverMarks();
    hoverChanged();
    QChartView::leaveEvent(event);
}

void HistoryChartView::resizeEvent(QResizeEvent* event)
{
    QChartView::resizeEvent(event);
    m_card->move(kCardInset, kCardInset);
}

void HistoryChartView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange) {
        applyPalette();
    }
    QChartView::changeEvent(event);
}

// The series reaches the present while the chart is on screen, not the moment it was first drawn.
void HistoryChartView::showEvent(QShowEvent* event)
{
    QChartView::showEvent(event);
    // The timer stands still while the chart is hidden, so a chart shown again catches up here
    // before the timer resumes.
    if (m_now() > m_drawnAt) {
        reload();
    }
    m_carry->start();
}

void HistoryChartView::hideEvent(QHideEvent* event)
{
    QChartView::hideEvent(event);
    m_carry->stop();
}

void HistoryChartView::applyPalette()
{
    const QPalette& colors = palette();
    const QColor line = ViewTints::color(m_lineTint, colors);
    QPen pen(line, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    m_line->setPen(pen);
    m_point->setColor(line);
    m_point->setBorderColor(line);
    QColor ruleColor = ViewTints::secondaryText(colors);
    ruleColor.setAlphaF(ruleColor.alphaF() * 0.6f);
    QPen rule(ruleColor, 1, Qt::CustomDashLine, Qt::FlatCap);
    // Dash lengths count in pen widths, so at a width of 1 the rule has 3 on and 3 off.
    rule.setDashPattern({kDashed, kDashed});
    m_rule->setPen(rule);

    QColor grid = colors.color(QPalette::WindowText);
    grid.setAlphaF(0.12f);
    const QColor labels = ViewTints::secondaryText(colors);
    QFont axisFont = chartFont(font(), 0.8);
    for (QAbstractAxis* axis : {static_cast<QAbstractAxis*>(m_dates), static_cast<QAbstractAxis*>(m_values)}) {
        axis->setGridLineColor(grid);
        axis->setLabelsColor(labels);
        axis->setLabelsFont(axisFont);
        axis->setLinePenColor(grid);
    }
    m_dates->setGridLineVisible(false);

    QPalette cardColors = m_cardDetail->palette();
    cardColors.setColor(QPalette::WindowText, labels);
    m_cardDetail->setPalette(cardColors);
    m_card->update();
}

void HistoryChartView::updateHoverMarks()
{
    const auto hovered = hoveredSample();
    if (!hovered) {
        m_rule->clear();
        m_point->clear();
        m_card->hide();
        return;
    }
    const double x = toAxis(hovered->date);
    m_rule->replace({QPointF(x, m_values->min()), QPointF(x, m_values->max())});
    m_point->replace({QPointF(x, hovered->value)});
    const QStringList lines = readoutFor();
    // value gives an empty string when the list is shorter, so a read-out of one line leaves the
    // detail blank.
    m_cardTitle->setText(lines.value(0));
    m_cardDetail->setText(lines.value(1));
    // The card is sized after its texts are set, or it would keep the size of the last read-out.
    m_card->adjustSize();
    m_card->move(kCardInset, kCardInset);
    m_card->show();
    m_card->raise();
}

} // namespace korvane
