/*
 * Gives prompts a common column, labels and button spacing; column() comes first, as addButtons()
 * needs its layout and appends to whatever it holds by then.
 */
#include "components/PromptFrame.h"

#include "app/ShownText.h"
#include "components/Theme.h"

#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

namespace korvane::PromptFrame {

namespace {

constexpr int kPromptMargin = 20;
constexpr int kPromptBottomMargin = 16;
constexpr int kPromptSpacing = 10;
constexpr int kPromptMinimumWidth = 320;
constexpr int kPromptButtonsGap = 4;

} // namespace

QVBoxLayout* column(QDialog& prompt)
{
    prompt.setMinimumWidth(kPromptMinimumWidth);
    // Made with the dialog as parent, this becomes the dialog's layout, so `prompt` must not have
    // one yet.
    auto* layout = new QVBoxLayout(&prompt);
    layout->setContentsMargins(kPromptMargin, kPromptMargin, kPromptMargin, kPromptBottomMargin);
    layout->setSpacing(kPromptSpacing);
    return layout;
}

QLabel* title(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(ShownText::cleaned(text), parent);
    // Set outright, so that a text with tags in it is not read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(Theme::font(Theme::TextStyle::body, QFont::DemiBold));
    return label;
}

QLabel* message(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(ShownText::cleaned(text), parent);
    label->setTextFormat(Qt::PlainText);
    // Without wrapping, a long message would widen the whole prompt.
    label->setWordWrap(true);
    label->setFont(Theme::font(Theme::TextStyle::callout));
    return label;
}

void addButtons(QVBoxLayout& column, QWidget* buttons)
{
    // Comes on top of the column's spacing: 10 + 4 = 14.
    column.addSpacing(kPromptButtonsGap);
    column.addWidget(buttons);
}

} // namespace korvane::PromptFrame
