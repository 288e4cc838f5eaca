#include "support/DrawnText.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QWidget>
#include <climits>
#include <cmath>

namespace korvane::test {

namespace {

// Half a pixel of slack: glyph runs are placed at fractions of a pixel.
constexpr double kSlack = 0.5;

// Keeps the runs of text drawn on it and draws nothing else.
class RunRecorder : public QPaintEngine
{
public:
    explicit RunRecorder(double ratio)
        : QPaintEngine(QPaintEngine::AllFeatures)
        , m_ratio(ratio)
    {}

    QList<DrawnRun> runs;

    bool begin(QPaintDevice*) override { return true; }

    bool end() override { return true; }

    void updateState(const QPaintEngineState&) override {}

    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}

    void drawPath(const QPainterPath&) override {}

    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}

    void drawTextItem(const QPointF& origin, const QTextItem& item) override
    {
        const QTransform toWidget = painter()->deviceTransform() * QTransform::fromScale(1 / m_ratio, 1 / m_ratio);
        DrawnRun run;
        run.text = item.text();
        run.box = toWidget.mapRect(
            QRectF(origin.x(), origin.y() - item.ascent(), item.width(), item.ascent() + item.descent()));
        QPainterPath middle;
        middle.addRect(QRectF(run.box.left(), run.box.center().y() - 0.25, run.box.width(), 0.5));
        const QRectF shown = middle.intersected(visibleArea(toWidget)).boundingRect();
        run.shownLeft = shown.isEmpty() ? run.box.right() : shown.left();
        run.shownRight = shown.isEmpty() ? run.box.right() : shown.right();
        runs.append(run);
    }

    Type type() const override { return QPaintEngine::User; }

private:
    double m_ratio;

    // What the painter's clip and the widget's own region leave visible, in the widget's coordinates.
    QPainterPath visibleArea(const QTransform& toWidget) const
    {
        QPainterPath area;
        area.addRect(QRectF(-1e6, -1e6, 2e6, 2e6));
        if (const QRegion system = systemClip(); !system.isEmpty()) {
            QPainterPath region;
            region.addRegion(system);
            area = area.intersected(QTransform::fromScale(1 / m_ratio, 1 / m_ratio).map(region));
        }
        if (painter()->hasClipping()) {
            area = area.intersected(toWidget.map(painter()->clipPath()));
        }
        return area;
    }
};

// A screen-like surface of a widget's size and resolution that records what is drawn on it.
class RecordingSurface : public QPaintDevice
{
public:
    explicit RecordingSurface(const QWidget& widget)
        : m_size(widget.size())
        , m_ratio(widget.devicePixelRatioF())
        , m_dpiX(widget.logicalDpiX())
        , m_dpiY(widget.logicalDpiY())
        , m_engine(m_ratio)
    {}

    QPaintEngine* paintEngine() const override { return &m_engine; }

    QList<DrawnRun> runs() const { return m_engine.runs; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return static_cast<int>(std::ceil(m_size.width() * m_ratio));
        case PdmHeight:
            return static_cast<int>(std::ceil(m_size.height() * m_ratio));
        case PdmWidthMM:
            return static_cast<int>(m_size.width() * 25.4 / m_dpiX);
        case PdmHeightMM:
            return static_cast<int>(m_size.height() * 25.4 / m_dpiY);
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmPhysicalDpiX:
            return m_dpiX;
        case PdmDpiY:
        case PdmPhysicalDpiY:
            return m_dpiY;
        case PdmDevicePixelRatio:
            return static_cast<int>(m_ratio);
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(m_ratio * devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QSize m_size;
    double m_ratio;
    int m_dpiX;
    int m_dpiY;
    mutable RunRecorder m_engine;
};

} // namespace

bool DrawnRun::isWhole() const
{
    return shownLeft <= box.left() + kSlack && shownRight >= box.right() - kSlack;
}

QList<DrawnRun> drawnRuns(QWidget& widget)
{
    RecordingSurface surface(widget);
    widget.render(&surface, QPoint(), QRegion(), QWidget::DrawChildren);
    return surface.runs();
}

QList<DrawnLine> drawnLines(const QList<DrawnRun>& runs, const QRectF& area)
{
    QList<DrawnLine> lines;
    const DrawnRun* previous = nullptr;
    for (const DrawnRun& run : runs) {
        if (!area.contains(run.box.center())) {
            previous = nullptr;
            continue;
        }
        const bool continues = previous != nullptr && std::abs(previous->box.top() - run.box.top()) < kSlack &&
                               std::abs(previous->box.right() - run.box.left()) < kSlack;
        if (continues) {
            lines.last().text += run.text;
            lines.last().box |= run.box;
            lines.last().isWhole = lines.last().isWhole && run.isWhole();
        } else {
            lines.append({run.text, run.box, run.isWhole()});
        }
        previous = &run;
    }
    return lines;
}

} // namespace korvane::test
