#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <vector>

namespace korvane {

/// How an app's ratings spread over one to five stars: a row per star level, five stars on top, each
/// with a bar as long as its share of the largest level and the level's count.
class RatingDistribution : public QWidget
{
    Q_OBJECT

public:
    struct Row
    {
        int stars = 0;
        /// The bar's filled part, 0 to 1: the count over the largest count (over 1 when all are 0).
        double fill = 0;
        /// The count in the locale's compact notation.
        QString countText;
    };

    /// Histograms of any length other than five have no distribution.
    static bool hasDistribution(const std::vector<int>& histogram);

    /// The rows of a five-entry histogram (entry i counts i + 1 stars), five stars first.
    static std::array<Row, 5> rows(const std::vector<int>& histogram);

    explicit RatingDistribution(QWidget* parent = nullptr);

    void setHistogram(std::vector<int> histogram);

    const std::array<Row, 5>& shownRows() const { return m_rows; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::array<Row, 5> m_rows;
};

} // namespace korvane
