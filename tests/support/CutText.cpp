#include "support/CutText.h"

#include "components/ElidedLabel.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QToolButton>
#include <optional>

namespace korvane::test {

namespace {

// A text that changed since the last pass (a status line, say) has asked for a new layout that
// has not run yet; the sizes measured are the ones the user will see once it has.
void settleLayouts()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

QString describeCut(const QWidget& widget, const QString& kind, const QString& text, int needed, int room)
{
    return QStringLiteral("%1 \"%2\" (%3) needs %4 px, has %5")
        .arg(kind, text,
             widget.objectName().isEmpty() ? QString::fromLatin1(widget.metaObject()->className())
                                           : widget.objectName())
        .arg(needed)
        .arg(room);
}

bool showsWithin(const QWidget& widget, const QWidget& within)
{
    return widget.isVisibleTo(&within) && widget.width() > 0;
}

// The width a push button needs for its text and icon; the style's wider default for short
// labels is not needed to show them whole.
int pushButtonNeed(const QPushButton& button)
{
    const QStyle* style = button.style();
    int need = button.fontMetrics().horizontalAdvance(button.text()) +
               2 * (style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, &button) +
                    style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &button));
    if (!button.icon().isNull()) {
        need += button.iconSize().width() + 4;
    }
    if (button.menu() != nullptr) {
        need += style->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, &button);
    }
    return std::min(need, button.sizeHint().width());
}

std::optional<QString> cutComboText(const QComboBox& combo)
{
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    option.editable = combo.isEditable();
    option.frame = combo.hasFrame();
    const QRect field =
        combo.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo);
    int need = combo.fontMetrics().horizontalAdvance(combo.currentText());
    if (!combo.itemIcon(combo.currentIndex()).isNull()) {
        need += combo.iconSize().width() + 4;
    }
    if (need > field.width()) {
        return describeCut(combo, QStringLiteral("picker"), combo.currentText(), need, field.width());
    }
    return std::nullopt;
}

// The room the field gives its placeholder: between its frame and margins, less the buttons (the
// magnifier, the clear button) shown at either edge.
int placeholderRoom(const QLineEdit& field)
{
    const int frame = field.hasFrame() ? field.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &field) : 0;
    const QMargins margins = field.textMargins();
    int left = frame + 2 + margins.left();
    int right = field.width() - frame - 2 - margins.right();
    for (const QWidget* side : field.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!side->isVisibleTo(&field)) {
            continue;
        }
        if (side->x() > field.width() / 2) {
            right = std::min(right, side->x());
        } else {
            left = std::max(left, side->geometry().right() + 1);
        }
    }
    return right - left;
}

} // namespace

QStringList cutControlLabels(const QWidget& within)
{
    settleLayouts();
    QStringList cut;
    for (const QAbstractButton* button : within.findChildren<QAbstractButton*>()) {
        if (!showsWithin(*button, within) || button->text().isEmpty()) {
            continue;
        }
        const auto* push = qobject_cast<const QPushButton*>(button);
        const int need = push != nullptr ? pushButtonNeed(*push) : button->sizeHint().width();
        if (button->width() < need) {
            cut << describeCut(*button, QStringLiteral("button"), button->text(), need, button->width());
        }
    }
    for (const QComboBox* combo : within.findChildren<QComboBox*>()) {
        if (showsWithin(*combo, within)) {
            if (auto fault = cutComboText(*combo)) {
                cut << *fault;
            }
        }
    }
    return cut;
}

QStringList cutTitlesAndPlaceholders(const QWidget& within)
{
    settleLayouts();
    QStringList cut;
    for (const QLabel* label : within.findChildren<QLabel*>()) {
        if (!showsWithin(*label, within) || label->wordWrap() || label->text().isEmpty() ||
            label->textFormat() == Qt::RichText || label->text().contains(QLatin1Char('\n'))) {
            continue;
        }
        const int need = label->fontMetrics().horizontalAdvance(label->text());
        const int room = label->contentsRect().width() - 2 * label->margin();
        const auto* elided = qobject_cast<const ElidedLabel*>(label);
        if (elided != nullptr ? elided->shownText() != elided->text() : need > room) {
            cut << describeCut(*label, QStringLiteral("label"), label->text(), need, room);
        }
    }
    for (const QLineEdit* field : within.findChildren<QLineEdit*>()) {
        if (!showsWithin(*field, within) || !field->text().isEmpty() || field->placeholderText().isEmpty()) {
            continue;
        }
        const int need = field->fontMetrics().horizontalAdvance(field->placeholderText());
        const int room = placeholderRoom(*field);
        if (need > room) {
            cut << describeCut(*field, QStringLiteral("placeholder"), field->placeholderText(), need, room);
        }
    }
    return cut;
}

QStringList cutWrappedTexts(const QWidget& within)
{
    settleLayouts();
    QStringList cut;
    for (const QLabel* label : within.findChildren<QLabel*>()) {
        if (!showsWithin(*label, within) || !label->wordWrap() || label->text().isEmpty()) {
            continue;
        }
        const int need = label->heightForWidth(label->width());
        if (label->height() < need) {
            cut << describeCut(*label, QStringLiteral("wrapped text"), label->text(), need, label->height())
                       .replace(QStringLiteral(" px"), QStringLiteral(" px high"));
        }
    }
    return cut;
}

} // namespace korvane::test
