#pragma once

#include <QWidget>

class QPushButton;

namespace korvane {

class LineLimitedLabel;

/// A long text cut to a number of lines under a "Show More" link that shows all of it ("Show Less"
/// cuts it again). The link is always there, also for a text that fits. Starts collapsed.
class ExpandableText : public QWidget
{
    Q_OBJECT

public:
    ExpandableText(const QString& text, int lineLimit, QWidget* parent = nullptr);

    /// Replaces the text; whether it is expanded stays as it was.
    void setText(const QString& text);

    QString text() const;

    bool isExpanded() const { return m_expanded; }

    void setExpanded(bool expanded);

    LineLimitedLabel* label() const { return m_label; }

    QPushButton* toggle() const { return m_toggle; }

private:
    void refresh();

    int m_lineLimit;
    bool m_expanded = false;
    LineLimitedLabel* m_label;
    QPushButton* m_toggle;
};

} // namespace korvane
