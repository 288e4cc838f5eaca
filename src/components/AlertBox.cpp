#include "components/AlertBox.h"

#include "app/ShownText.h"

#include <QLabel>

namespace korvane::AlertBox {

QMessageBox* make(QMessageBox::Icon icon, const QString& title, const QString& text,
                  QMessageBox::StandardButtons buttons, QWidget* parent)
{
    auto* box = new QMessageBox(icon, title, QString(), buttons, parent);
    box->setTextFormat(Qt::PlainText);
    box->setText(ShownText::cleaned(text));
    return box;
}

void setInformativeText(QMessageBox& box, const QString& text)
{
    // The box makes the label with the first informative text and keeps it for later ones.
    box.setInformativeText(ShownText::cleaned(text));
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
        label->setTextFormat(Qt::PlainText);
        label->setOpenExternalLinks(false);
    }
}

} // namespace korvane::AlertBox
