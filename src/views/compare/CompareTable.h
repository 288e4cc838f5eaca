#pragma once

#include "views/compare/CompareExporter.h"

#include <QWidget>
#include <functional>

class QGridLayout;
class QLabel;

namespace korvane {

class AppArtwork;
class CompareColumnTitle;
class ImageLoader;

/// The comparison laid out as a grid: a header cell per app (icon, name, price), the rows of facts
/// on alternating bands, and the in-app purchases block. The compare page shows it on screen; the
/// printable page draws it on paper, with fixed point sizes, the developer under each name and no
/// controls.
class CompareTable : public QWidget
{
    Q_OBJECT

public:
    enum class Medium
    {
        screen,
        paper,
    };

    struct Content
    {
        std::vector<CompareEntry> entries;
        ComparePurchases purchases;
        /// On screen: purchases still load, so columns without any show "…" and a spinner shows.
        bool isLoadingPurchases = false;
        /// Entries whose purchases could not be loaded: they say so, never "None".
        ComparePurchaseFailures purchaseFailures{};
    };

    static constexpr double kLabelWidth = 110;
    static constexpr double kColumnWidth = 175;

    /// The loader must outlive the table.
    CompareTable(Medium medium, Content content, ImageLoader& loader, QWidget* parent = nullptr);

    const Content& content() const { return m_content; }

    /// Whether the table's columns are those of `entries`, in their order.
    bool showsColumns(const std::vector<CompareEntry>& entries) const;
    /// What the same columns show now, on screen: the header's controls stay (the keyboard stays on the
    /// one it is on) and show the entries' records as they are now; the rows below are made anew.
    void setContent(Content content);

signals:
    /// The remove button of a column (screen only).
    void removeRequested(const CompareEntry& entry);
    /// The name atop a column (screen only).
    void openRequested(const CompareEntry& entry);

private:
    /// The parts of a column's header that show its record, on screen.
    struct Header
    {
        QWidget* cell;
        AppArtwork* artwork;
        CompareColumnTitle* title;
        QLabel* price;
    };

    void addHeader(QGridLayout& grid);
    void showHeader(const Header& header, const CompareEntry& entry);
    void addRows(QGridLayout& grid, int firstRow);
    void addPurchases(QGridLayout& grid, int row);
    QWidget* headerCell(std::size_t column);
    QWidget* removeButton(std::size_t column);
    QWidget* purchaseColumn(const CompareEntry& entry);
    QFont sized(double paperPoints, QFont::Weight weight = QFont::Normal) const;

    bool onPaper() const { return m_medium == Medium::paper; }

    Medium m_medium;
    Content m_content;
    ImageLoader& m_loader;
    QGridLayout* m_grid;
    std::vector<Header> m_headers;
};

} // namespace korvane
