/*
 * Shows a bold title and a greyed note, stacked at the top of an otherwise empty page.
 */
#include "views/PlaceholderPage.h"

#include <QLabel>
#include <QVBoxLayout>

namespace korvane {

PlaceholderPage::PlaceholderPage(const QString& title, QWidget* parent)
    : QWidget(parent)
    , m_title(title)
{
    auto* heading = new QLabel(title, this);
    // By default QLabel guesses the format, and a title that looks like markup would be rendered
    // as rich text.
    heading->setTextFormat(Qt::PlainText);
    heading->setObjectName("pageTitle");
    QFont font = heading->font();
    font.setPointSizeF(font.pointSizeF() * 1.6);
    font.setBold(true);
    heading->setFont(font);

    auto* note = new QLabel(tr("This page is not available in this build yet."), this);
    note->setTextFormat(Qt::PlainText);
    note->setEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->addWidget(heading);
    layout->addWidget(note);
    // Takes up the spare height, so the labels stay at the top.
    layout->addStretch();
}

} // namespace korvane
