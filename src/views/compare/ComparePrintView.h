#pragma once

#include "models/Date.h"
#include "views/compare/CompareTable.h"

#include <QWidget>

namespace korvane {

/// The printable comparison: "App Comparison", the count and storefront line, what could not be
/// loaded when a request failed, the table on white and the footer with the time of export; as wide
/// as its columns plus 20 points of padding a side.
class ComparePrintView : public QWidget
{
    Q_OBJECT

public:
    /// `failures`: the page's note on the requests that failed, one line each; empty when none did.
    ComparePrintView(CompareTable::Content content, Date exportedAt, ImageLoader& loader, const QString& failures = {},
                     QWidget* parent = nullptr);

    /// "2 apps · US storefront".
    static QString subtitle(const std::vector<CompareEntry>& entries);
};

} // namespace korvane
