#include "components/EditorsChoiceBadge.h"

#include "components/ToolTipText.h"

namespace korvane {

EditorsChoiceBadge::EditorsChoiceBadge(const std::optional<QString>& label, bool compact, QWidget* parent)
    : CapsuleBadge(parent)
    , m_shown(label && !label->isEmpty())
{
    if (compact) {
        setLook(symbolCircle(ViewTints::Tint::indigo, 11));
        setSymbol(QStringLiteral("rosette"));
    } else {
        Look look;
        look.tint = ViewTints::Tint::indigo;
        look.fill = Fill::filled;
        look.weight = QFont::DemiBold;
        look.spacing = 3;
        setLook(look);
        setSymbol(QStringLiteral("laurel.leading"));
        setTrailingSymbol(QStringLiteral("laurel.trailing"));
        setText(label.value_or(QString()));
    }
    if (m_shown) {
        setToolTip(toolTipText(tr("%1 — selected by Apple's App Store editors").arg(*label)));
        setAccessibleName(*label);
    }
    setVisible(m_shown);
}

} // namespace korvane
