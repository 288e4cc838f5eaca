#pragma once

#include <QHash>
#include <QLabel>

namespace korvane {

/// A selectable plain-text label that wraps its text and, while it has a line limit, shows at most
/// that many lines, the last ending in "…". Its height follows its width.
class LineLimitedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit LineLimitedLabel(QWidget* parent = nullptr);

    void setFullText(const QString& text);

    const QString& fullText() const { return m_fullText; }

    /// 0 shows every line.
    void setLineLimit(int lines);

    int lineLimit() const { return m_lineLimit; }

    /// True while the limit hides part of the text at the current width.
    bool isTruncated() const { return m_truncated; }

    bool hasHeightForWidth() const override { return true; }

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    QString m_fullText;
    /// The heights asked for at each width since the text, its limit or its font last changed: laying a
    /// long text out again for every question of the layout would hold the window for seconds.
    mutable QHash<int, int> m_heights;
    int m_lineLimit = 0;
    bool m_truncated = false;
};

} // namespace korvane
