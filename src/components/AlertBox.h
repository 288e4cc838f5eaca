#pragma once

#include <QMessageBox>
#include <QString>

namespace korvane::AlertBox {

/// A message box whose texts show as written wherever they come from (a name from the store, a file
/// name, a system's or a server's words): its main text plain, never read as markup. Its informative
/// text is set through setInformativeText() below, which keeps that plain too.
QMessageBox* make(QMessageBox::Icon icon, const QString& title, const QString& text,
                  QMessageBox::StandardButtons buttons, QWidget* parent);

/// Sets the box's informative text as plain text that opens no link: the box reads the label under its
/// main text as markup whatever the main text's format is.
void setInformativeText(QMessageBox& box, const QString& text);

} // namespace korvane::AlertBox
