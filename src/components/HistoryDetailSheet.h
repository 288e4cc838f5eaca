#pragma once

#include "models/HistoryRow.h"

#include <QDialog>
#include <optional>
#include <vector>

class QTableView;

namespace korvane {

/// The sheet that lists every recorded point of one history as a table, newest first, and copies the
/// rows as tab-separated text for a spreadsheet.
class HistoryDetailSheet : public QDialog
{
    Q_OBJECT

public:
    HistoryDetailSheet(QString title, std::optional<QString> subtitle, std::vector<HistoryRow> rows,
                       QString valueHeading, QWidget* parent = nullptr);

    /// Newest recorded first: the rows come oldest first, in the order they were recorded, and a point
    /// recorded later is newer whatever the dates say.
    static std::vector<HistoryRow> newestFirst(std::vector<HistoryRow> rows);

    /// A header line and one line per row, fields joined by tabs and lines by line feeds, texts as they
    /// are; an absent change is an empty field.
    static QString tsvText(const std::vector<HistoryRow>& rows, const QString& valueHeading);

    /// Puts the rows on the clipboard as tab-separated text.
    void copyRows() const;

    QTableView* table() const { return m_table; }

private:
    std::vector<HistoryRow> m_rows;
    QString m_valueHeading;
    QTableView* m_table = nullptr;
};

} // namespace korvane
