#pragma once

#include "components/Theme.h"
#include "components/ViewTints.h"

#include <QLabel>
#include <optional>

namespace korvane {

/// A plain-text label in one of the views' text styles and colour levels (or a tint), which follows
/// the palette when the desktop switches between light and dark.
class ToneLabel : public QLabel
{
    Q_OBJECT

public:
    enum class Tone
    {
        primary,
        secondary,
        tertiary,
    };

    ToneLabel(const QString& text, Theme::TextStyle style, QFont::Weight weight = QFont::Normal,
              Tone tone = Tone::primary, QWidget* parent = nullptr);

    /// The headline of a section: body text, semibold.
    static ToneLabel* headline(const QString& text, QWidget* parent);

    void setTone(Tone tone);
    /// Draws the text in a tint instead of a level; nothing returns to the level.
    void setTint(std::optional<ViewTints::Tint> tint);

    std::optional<ViewTints::Tint> tint() const { return m_tint; }

    Tone tone() const { return m_tone; }

    /// The colour the text is drawn in now.
    QColor textColour() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColour();

    Tone m_tone;
    std::optional<ViewTints::Tint> m_tint;
    bool m_applying = false;
};

} // namespace korvane
