#pragma once

#include "views/reports/AppReportPage.h"

#include <QWidget>

namespace korvane {

class ImageLoader;

/// Draws one block of the printable report at a fixed width, in the light palette and at print sizes
/// (one pixel is one point on the page). Every text wraps; nothing is cut short. Store texts are plain.
class ReportBlockView : public QWidget
{
    Q_OBJECT

public:
    /// The app's icon is the one `images` holds when the block is drawn.
    ReportBlockView(const ReportPageBlock& block, double width, ImageLoader& images, QWidget* parent = nullptr);

    /// The widths of a table row's cells at `width`: the block's columns, narrowed evenly when the
    /// row with its gaps and insets would be wider than the page.
    static std::vector<int> cellWidths(const ReportPageBlock& block, double width);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void buildHeader(const ReportPageBlock& block);
    void buildHeading(const ReportPageBlock& block);
    void buildOverviewRow(const ReportPageBlock& block);
    void buildTableRow(const ReportPageBlock& block, double width);
    void buildVersion(const ReportPageBlock& block);
    void buildReview(const ReportPageBlock& block);
    void buildSingleText(const ReportPageBlock& block);

    ImageLoader& m_images;
    bool m_tinted;
    bool m_bottomRule;
};

} // namespace korvane
