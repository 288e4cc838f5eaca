#include "components/EditorsChoiceBadge.h"

namespace korvane {

EditorsChoiceBadge::EditorsChoiceBadge(const std::optional<QString>& label, bool compact, QWidget* parent)
    : CapsuleBadge(parent)
    , m_shown(label && !label->isEmpty())
{
    Look look;
    look.tint = ViewTints::Tint::indigo;
    look.fill = Fill::filled;
    if (compact) {
        look.circle = true;
        look.pointSize = 11;
        look.weight = QFont::Bold;
        look.padding = QMargins(3, 3, 3, 3);
        setSymbol(QStringLiteral("rosette"));
    } else {
        look.weight = QFont::DemiBold;
        look.spacing = 3;
        setSymbol(QStringLiteral("laurel.leading"));
        setTrailingSymbol(QStringLiteral("laurel.trailing"));
        setText(label.value_or(QString()));
    }
    setLook(look);
    if (m_shown) {
        setToolTip(tr("%1 — selected by Apple's App Store editors").arg(*label));
        setAccessibleName(*label);
    }
    setVisible(m_shown);
}

} // namespace korvane
