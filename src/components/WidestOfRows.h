#pragma once

#include <QFont>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

class QAbstractItemModel;
class QModelIndex;

namespace korvane {

/// How wide a part of a list's rows is where it lines up from row to row: the widest it is in any
/// row, and never less than its least width. A price column measured this way fits its widest price
/// ("12.999,99 US$" widens it, and the names beside it give way); the room a whole row needs, so that
/// the list is never made narrower than that. Measured again when the rows change.
class WidestOfRows : public QObject
{
    Q_OBJECT

public:
    /// The width a row's part takes; 0 for a row that has none (a section header).
    using Measure = std::function<double(const QModelIndex&)>;

    WidestOfRows(double leastWidth, Measure measure, QObject* parent);

    /// The widest in the rows of `model`, in whole pixels.
    double width(const QAbstractItemModel* model) const;

private:
    double widest(const QAbstractItemModel& model) const;
    void follow(const QAbstractItemModel* model) const;

    void forget() const { m_width.reset(); }

    double m_leastWidth;
    Measure m_measure;
    mutable QPointer<const QAbstractItemModel> m_model;
    mutable std::optional<double> m_width;
    // The parts are measured in fonts made from the application's: a new one measures them again.
    mutable QFont m_measuredIn;
};

} // namespace korvane
