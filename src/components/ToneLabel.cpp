/*
 * Shows plain text in a colour worked out from the palette the label inherits. The tint, or the
 * tone while no tint is set, becomes the WindowText colour of the label's own palette, and is
 * worked out again when the palette changes.
 */
#include "components/ToneLabel.h"

#include <QEvent>

namespace korvane {

ToneLabel::ToneLabel(const QString& text, Theme::TextStyle style, QFont::Weight weight, Tone tone, QWidget* parent)
    : QLabel(parent)
    , m_tone(tone)
{
    setTextFormat(Qt::PlainText);
    setText(text);
    setFont(Theme::font(style, weight));
    applyColour();
}

ToneLabel* ToneLabel::headline(const QString& text, QWidget* parent)
{
    return new ToneLabel(text, Theme::TextStyle::body, QFont::DemiBold, Tone::primary, parent);
}

void ToneLabel::setTone(Tone tone)
{
    m_tone = tone;
    // A tint left set would hide the new tone.
    m_tint.reset();
    applyColour();
}

void ToneLabel::setTint(std::optional<ViewTints::Tint> tint)
{
    m_tint = tint;
    applyColour();
}

QColor ToneLabel::textColour() const
{
    return palette().color(QPalette::WindowText);
}

void ToneLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    // Setting the palette in applyColour() raises this same event; the flag keeps it from calling
    // itself without end.
    if (event->type() == QEvent::PaletteChange && !m_applying) {
        applyColour();
    }
}

// The levels are derived from the parent's palette, not from the colour set here before.
void ToneLabel::applyColour()
{
    m_applying = true;
    // An empty palette sets no colours of its own, so palette() then returns the inherited ones.
    setPalette(QPalette());
    QPalette colours = palette();
    QColor colour = colours.color(QPalette::WindowText);
    if (m_tint) {
        colour = ViewTints::color(*m_tint, colours);
    } else if (m_tone == Tone::secondary) {
        colour = ViewTints::secondaryText(colours);
    } else if (m_tone == Tone::tertiary) {
        colour = ViewTints::tertiaryText(colours);
    }
    colours.setColor(QPalette::WindowText, colour);
    setPalette(colours);
    m_applying = false;
}

} // namespace korvane
