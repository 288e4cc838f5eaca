#pragma once

#include <QAbstractItemModel>

namespace korvane {

/// Calls `call` on `context` after every change of the model's rows: a reset, a new layout, rows
/// inserted, removed or moved, and changed data.
template <class Call>
void onRowChanges(const QAbstractItemModel& model, const QObject* context, const Call& call,
                  Qt::ConnectionType type = Qt::AutoConnection)
{
    QObject::connect(&model, &QAbstractItemModel::modelReset, context, call, type);
    QObject::connect(&model, &QAbstractItemModel::layoutChanged, context, call, type);
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, context, call, type);
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, context, call, type);
    QObject::connect(&model, &QAbstractItemModel::rowsMoved, context, call, type);
    QObject::connect(&model, &QAbstractItemModel::dataChanged, context, call, type);
}

} // namespace korvane
