#pragma once

#include <QString>

class QDialog;
class QLabel;
class QWidget;
class QVBoxLayout;

namespace korvane {

/// The frame every naming prompt shares (a title, a message, a field, the buttons), so that the
/// prompts line up with one another: the column's margins and spacing, the least width, and the
/// title's and the message's fonts.
namespace PromptFrame {

/// The prompt's column, set on `prompt`.
QVBoxLayout* column(QDialog& prompt);
QLabel* title(const QString& text, QWidget* parent);
/// Plain text that wraps.
QLabel* message(const QString& text, QWidget* parent);
/// The buttons at the foot of the column, a little apart from the field.
void addButtons(QVBoxLayout& column, QWidget* buttons);

} // namespace PromptFrame

} // namespace korvane
