#include "components/SecondaryTextLevel.h"

#include "components/Theme.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace korvane {

SecondaryTextLevel::SecondaryTextLevel(QWidget& label)
    : QObject(&label)
    , m_label(label)
{
    label.installEventFilter(this);
    follow();
}

void SecondaryTextLevel::apply(QWidget& label)
{
    if (label.findChild<SecondaryTextLevel*>(QString(), Qt::FindDirectChildrenOnly) == nullptr) {
        new SecondaryTextLevel(label);
    }
}

bool SecondaryTextLevel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_label && (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)) {
        follow();
    }
    return QObject::eventFilter(watched, event);
}

// The level is taken from the text colour the label would inherit, not from its own, which this set.
void SecondaryTextLevel::follow()
{
    const QWidget* parent = m_label.parentWidget();
    const QPalette inherited = parent != nullptr ? parent->palette() : QApplication::palette(&m_label);
    const QColor level = Theme::secondary(inherited);
    if (m_label.palette().color(QPalette::WindowText) == level) {
        return;
    }
    QPalette colours = m_label.palette();
    colours.setColor(QPalette::WindowText, level);
    m_label.setPalette(colours);
}

} // namespace korvane
