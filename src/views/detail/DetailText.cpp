/*
 * Makes the detail page's labels. headline() and selectable() both go through label(), so the
 * cleaning of the text, the font and the palette colour are settled in one place.
 */
#include "views/detail/DetailText.h"

#include "app/ShownText.h"

namespace korvane::DetailText {

QLabel* label(const QString& text, Theme::TextStyle style, Tone tone, QWidget* parent, QFont::Weight weight)
{
    auto* label = new QLabel(ShownText::cleaned(text), parent);
    // Left to itself, QLabel guesses the format and would draw text such as "<b>x</b>" as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(Theme::font(style, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, FormText::color(palette, tone));
    label->setPalette(palette);
    return label;
}

QLabel* headline(const QString& text, QWidget* parent)
{
    return label(text, Theme::TextStyle::body, Tone::primary, parent, QFont::DemiBold);
}

QLabel* selectable(const QString& text, Theme::TextStyle style, QWidget* parent)
{
    QLabel* value = label(text, style, Tone::primary, parent);
    value->setWordWrap(true);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return value;
}

} // namespace korvane::DetailText
