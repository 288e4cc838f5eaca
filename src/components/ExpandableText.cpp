#include "components/ExpandableText.h"

#include "components/LineLimitedLabel.h"
#include "components/LinkButton.h"
#include "components/Theme.h"

#include <QVBoxLayout>

namespace korvane {

ExpandableText::ExpandableText(const QString& text, int lineLimit, QWidget* parent)
    : QWidget(parent)
    , m_lineLimit(lineLimit)
    , m_label(new LineLimitedLabel(this))
    , m_toggle(new LinkButton(QString(), this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_label->setFont(Theme::font(Theme::TextStyle::callout));
    m_label->setFullText(text);
    column->addWidget(m_label);
    column->addWidget(m_toggle, 0, Qt::AlignLeft);
    connect(m_toggle, &QPushButton::clicked, this, [this] { setExpanded(!m_expanded); });
    refresh();
}

void ExpandableText::setText(const QString& text)
{
    m_label->setFullText(text);
}

QString ExpandableText::text() const
{
    return m_label->fullText();
}

void ExpandableText::setExpanded(bool expanded)
{
    m_expanded = expanded;
    refresh();
}

void ExpandableText::refresh()
{
    m_label->setLineLimit(m_expanded ? 0 : m_lineLimit);
    m_toggle->setText(m_expanded ? tr("Show Less") : tr("Show More"));
    m_toggle->updateGeometry();
}

} // namespace korvane
