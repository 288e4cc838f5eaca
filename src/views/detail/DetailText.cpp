#include "views/detail/DetailText.h"

namespace korvane::DetailText {

namespace {

QColor colour(const QPalette& palette, Level level)
{
    switch (level) {
    case Level::primary:
        return Theme::primary(palette);
    case Level::secondary:
        return Theme::secondary(palette);
    case Level::tertiary:
        return Theme::tertiary(palette);
    }
    return Theme::primary(palette);
}

} // namespace

QLabel* label(const QString& text, Theme::TextStyle style, Level level, QWidget* parent, QFont::Weight weight)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Theme::font(style, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour(palette, level));
    label->setPalette(palette);
    return label;
}

QLabel* headline(const QString& text, QWidget* parent)
{
    return label(text, Theme::TextStyle::body, Level::primary, parent, QFont::DemiBold);
}

QLabel* selectable(const QString& text, Theme::TextStyle style, QWidget* parent)
{
    QLabel* value = label(text, style, Level::primary, parent);
    value->setWordWrap(true);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return value;
}

} // namespace korvane::DetailText
