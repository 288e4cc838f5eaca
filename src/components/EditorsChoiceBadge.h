#pragma once

#include "components/CapsuleBadge.h"

#include <optional>

namespace korvane {

/// An editorial badge text between laurels in an indigo capsule, or a compact rosette; nothing without
/// a text.
class EditorsChoiceBadge : public CapsuleBadge
{
    Q_OBJECT

public:
    EditorsChoiceBadge(const std::optional<QString>& label, bool compact, QWidget* parent = nullptr);

    bool isShown() const { return m_shown; }

private:
    bool m_shown = false;
};

} // namespace korvane
