#include "views/settings/FormText.h"

#include <QGraphicsOpacityEffect>
#include <QGroupBox>
#include <QPalette>
#include <QVBoxLayout>

namespace korvane::FormText {

namespace {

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

// The semantic colours, a little darker on a light window and lighter on a dark one.
QColor semantic(const QPalette& palette, QColor base)
{
    const bool dark = palette.color(QPalette::Window).lightnessF() < 0.5;
    return dark ? base.lighter(125) : base.darker(115);
}

QColor mixed(const QColor& a, const QColor& b, double share)
{
    return QColor::fromRgbF(static_cast<float>(a.redF() * share + b.redF() * (1 - share)),
                            static_cast<float>(a.greenF() * share + b.greenF() * (1 - share)),
                            static_cast<float>(a.blueF() * share + b.blueF() * (1 - share)));
}

} // namespace

QColor color(const QPalette& palette, Tone tone)
{
    const QColor text = palette.color(QPalette::WindowText);
    const QColor window = palette.color(QPalette::Window);
    switch (tone) {
    case Tone::primary:
        return text;
    case Tone::secondary:
        return mixed(text, window, 0.68);
    case Tone::tertiary:
        return mixed(text, window, 0.5);
    case Tone::warning:
        return semantic(palette, QColor(0xe6, 0x7e, 0x00));
    case Tone::success:
        return semantic(palette, QColor(0x2e, 0x9d, 0x48));
    case Tone::failure:
        return semantic(palette, QColor(0xd9, 0x30, 0x25));
    }
    return text;
}

void style(QWidget* widget, Role role, Tone tone)
{
    QFont font = widget->font();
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
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    style(label, role, tone);
    return label;
}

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
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    if (effect == nullptr) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    effect->setOpacity(dimmed ? 0.45 : 1.0);
}

QString counted(long long number, const QString& singular, const QString& plural)
{
    return QString::number(number) + QLatin1Char(' ') + (number == 1 ? singular : plural);
}

QString relative(double secondsAgo)
{
    const auto ago = [](long long n, const char* unit) -> QString {
        return counted(n, QLatin1String(unit), QLatin1String(unit) + QLatin1Char('s')) + QStringLiteral(" ago");
    };
    const long long seconds = secondsAgo < 0 ? 0 : static_cast<long long>(secondsAgo);
    if (seconds < 60) {
        return seconds < 5 ? QStringLiteral("now") : ago(seconds, "second");
    }
    if (seconds < 3600) {
        return ago(seconds / 60, "minute");
    }
    if (seconds < 86'400) {
        return ago(seconds / 3600, "hour");
    }
    const long long days = seconds / 86'400;
    if (days == 1) {
        return QStringLiteral("yesterday");
    }
    if (days < 7) {
        return ago(days, "day");
    }
    if (days < 30) {
        return ago(days / 7, "week");
    }
    if (days < 365) {
        return ago(days / 30, "month");
    }
    return ago(days / 365, "year");
}

} // namespace korvane::FormText
