#pragma once

#include <QColor>
#include <QLabel>
#include <QString>

class QGroupBox;
class QVBoxLayout;
class QWidget;

/// The small pieces the settings tabs, onboarding and the About sheet share: text styles named by
/// role, the warning and success colours, and the dimmed look of a control whose switch is off.
namespace korvane::FormText {

enum class Role
{
    title,
    callout,
    caption,
    caption2,
};

enum class Tone
{
    primary,
    secondary,
    tertiary,
    warning,
    success,
    failure,
};

/// A plain-text label in a text style and colour; wraps when `wrap` is set.
QLabel* label(const QString& text, Role role, Tone tone, QWidget* parent = nullptr, bool wrap = true);

/// Sets a label's (or any widget's) style and colour, derived from the widget's palette.
void style(QWidget* widget, Role role, Tone tone);

/// The foreground of a tone on `palette`.
QColor color(const QPalette& palette, Tone tone);

/// A titled section of a form: a group box with a column layout.
QGroupBox* section(const QString& title, QVBoxLayout*& column, QWidget* parent = nullptr);

/// Enables or disables a control and draws it at 45 % opacity while it is off.
void setDimmed(QWidget* widget, bool dimmed);

/// "1 month", "2 months": `singular` or `plural`, whichever fits the number, with the number for its %1.
QString counted(long long number, const QString& singular, const QString& plural);

} // namespace korvane::FormText
