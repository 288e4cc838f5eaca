#include "components/LineLimitedLabel.h"

#include "app/ShownText.h"
#include "components/WrappedText.h"

#include <QEvent>

namespace korvane {

namespace {

// Before the label has been laid out it measures at this width.
constexpr int kFallbackLabelWidth = 400;

} // namespace

LineLimitedLabel::LineLimitedLabel(QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void LineLimitedLabel::setFullText(const QString& text)
{
    m_fullText = ShownText::cleaned(text);
    m_heights.clear();
    refresh();
}

void LineLimitedLabel::setLineLimit(int lines)
{
    m_lineLimit = std::max(lines, 0);
    m_heights.clear();
    refresh();
}

int LineLimitedLabel::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    const int textWidth = width - margins.left() - margins.right();
    auto known = m_heights.constFind(textWidth);
    if (known == m_heights.cend()) {
        known = m_heights.insert(textWidth, WrappedText(m_fullText, font(), textWidth, m_lineLimit).height());
    }
    return *known + margins.top() + margins.bottom();
}

QSize LineLimitedLabel::sizeHint() const
{
    const int width = this->width() > 0 ? this->width() : kFallbackLabelWidth;
    return {width, heightForWidth(width)};
}

QSize LineLimitedLabel::minimumSizeHint() const
{
    return {0, heightForWidth(width() > 0 ? width() : kFallbackLabelWidth)};
}

void LineLimitedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    refresh();
}

void LineLimitedLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        m_heights.clear();
        refresh();
    }
}

// A cut text shows the lines computed here, so the cut falls where the limit says; a whole text is
// the text itself, so that copying it gives it back unchanged.
void LineLimitedLabel::refresh()
{
    QString shown = m_fullText;
    m_truncated = false;
    // Without a limit nothing is cut, and the text is not laid out here at all.
    if (m_lineLimit > 0) {
        const int width = contentsRect().width() > 0 ? contentsRect().width() : kFallbackLabelWidth;
        const WrappedText wrapped(m_fullText, font(), width, m_lineLimit);
        m_truncated = wrapped.isTruncated();
        shown = m_truncated ? wrapped.shownText() : m_fullText;
    }
    setWordWrap(!m_truncated);
    if (shown != text()) {
        setText(shown);
    }
    updateGeometry();
}

} // namespace korvane
