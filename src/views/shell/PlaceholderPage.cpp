/*
 * Lays out a heading and a dimmed note at the top of an otherwise empty page.
 */
#include "views/shell/PlaceholderPage.h"

#include <QLabel>
#include <QVBoxLayout>

namespace korvane {

PlaceholderPage::PlaceholderPage(const QString& title, QWidget* parent)
    : Page(parent)
    , m_title(title)
{
    auto* heading = makeHeading(title, this);
    heading->setObjectName("pageTitle");

    auto* note = new QLabel(tr("This page is not available in this build yet."), this);
    note->setTextFormat(Qt::PlainText);
    // Disabled only to draw the text in the muted colour; a label takes no input here anyway.
    note->setEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->addWidget(heading);
    layout->addWidget(note);
    layout->addStretch();
}

QLabel* PlaceholderPage::makeHeading(const QString& text, QWidget* parent)
{
    auto* heading = new QLabel(text, parent);
    heading->setTextFormat(Qt::PlainText);
    QFont font = heading->font();
    // Scales the inherited size, so a 10 point font gives a 16 point heading.
    font.setPointSizeF(font.pointSizeF() * 1.6);
    font.setBold(true);
    heading->setFont(font);
    return heading;
}

} // namespace korvane
