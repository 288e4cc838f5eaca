/*
 * Turns a role into a font size and a tone into a palette colour and puts both on a widget;
 * label() creates its widget first and then passes it through style().
 */
#include "views/settings/FormText.h"

#include "components/Theme.h"

#include <QGraphicsOpacityEffect>
#include <QGroupBox>
#include <QPalette>
#include <QVBoxLayout>

namespace korvane::FormText {

namespace {

// The factor is applied to the application's default size: with a default of 10 pt, a title
// becomes 13.5 pt and a caption 9 pt.
double scaleOf(Role role)
{
    switch (role) {
    case Role::title:
        return 1.35;
    case Role::callout:
        return 1.0;
    case Role::caption:
        return 0.9;
    case Role::caption2:
        return 0.82;
    }
    return 1.0;
}

} // namespace

QColor color(const QPalette& palette, Tone tone)
{
    switch (tone) {
    case Tone::primary:
        return Theme::primary(palette);
    case Tone::secondary:
        return Theme::secondary(palette);
    case Tone::tertiary:
        return Theme::tertiary(palette);
    case Tone::warning:
        return Theme::orange(palette);
    case Tone::success:
        return Theme::green(palette);
    case Tone::failure:
        return Theme::red(palette);
    }
    return Theme::primary(palette);
}

void style(QWidget* widget, Role role, Tone tone)
{
    QFont font = widget->font();
    // Starts from the default font rather than the widget's own size, so styling a widget twice
    // does not multiply the factor twice.
    font.setPointSizeF(QFont().pointSizeF() * scaleOf(role));
    if (role == Role::title) {
        font.setWeight(QFont::DemiBold);
    }
    widget->setFont(font);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color(palette, tone));
    widget->setPalette(palette);
}

QLabel* label(const QString& text, Role role, Tone tone, QWidget* parent, bool wrap)
{
    auto* label = new QLabel(text, parent);
    // QLabel guesses the format by default; plain text keeps a "<" in a name or an error message
    // visible as typed.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    style(label, role, tone);
    return label;
}

// `column` is an output: its old value is overwritten, and the new layout belongs to the returned
// box.
QGroupBox* section(const QString& title, QVBoxLayout*& column, QWidget* parent)
{
    auto* box = new QGroupBox(title, parent);
    column = new QVBoxLayout(box);
    column->setSpacing(8);
    return box;
}

void setDimmed(QWidget* widget, bool dimmed)
{
    widget->setEnabled(!dimmed);
    // An opacity effect set by an earlier call is reused; the widget owns it.
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    if (effect == nullptr) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    effect->setOpacity(dimmed ? 0.45 : 1.0);
}

QString counted(long long number, const QString& singular, const QString& plural)
{
    return (number == 1 ? singular : plural).arg(number);
}

} // namespace korvane::FormText
