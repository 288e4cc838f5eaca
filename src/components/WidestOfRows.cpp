/*
 * Finds the width that the widest row of a model needs and keeps it until the model, its rows or
 * the application font change. Measuring visits every row, so it waits until a width is asked for.
 */
#include "components/WidestOfRows.h"

#include "components/RowChanges.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <algorithm>
#include <cmath>

namespace korvane {

WidestOfRows::WidestOfRows(double leastWidth, Measure measure, QObject* parent)
    : QObject(parent)
    , m_leastWidth(leastWidth)
    , m_measure(std::move(measure))
{}

double WidestOfRows::width(const QAbstractItemModel* model) const
{
    if (model == nullptr) {
        return m_leastWidth;
    }
    if (model != m_model) {
        follow(model);
    }
    // The kept width holds only for the font it was measured in.
    if (QApplication::font() != m_measuredIn) {
        m_measuredIn = QApplication::font();
        forget();
    }
    if (!m_width) {
        m_width = widest(*model);
    }
    return *m_width;
}

double WidestOfRows::widest(const QAbstractItemModel& model) const
{
    // Starting from the least width makes it the answer for a model without rows. With 80 as the
    // least and rows of 91.2 and 120.4, the result is 121.
    double widest = m_leastWidth;
    for (int row = 0; row < model.rowCount(); ++row) {
        widest = std::max(widest, m_measure(model.index(row, 0)));
    }
    // Whole pixels: a text given a fraction less room than it is drawn in would be clipped.
    return std::ceil(widest);
}

void WidestOfRows::follow(const QAbstractItemModel* model) const
{
    if (m_model) {
        // Without this, changes in the former model would still discard the width of the new one.
        QObject::disconnect(m_model.data(), nullptr, this, nullptr);
    }
    m_model = model;
    forget();
    onRowChanges(*model, this, [this] { forget(); });
}

} // namespace korvane
