#pragma once

#include "components/ContentUnavailableView.h"
#include "models/AppFilters.h"

#include <functional>

namespace korvane {

/// What a result page shows when it has results but its filters hide all of them: why, and a way to
/// clear the filters. While the facts that the purchases and architecture filters need are still being
/// read, it says so instead.
class NoMatchesView : public ContentUnavailableView
{
    Q_OBJECT

public:
    NoMatchesView(const AppFilters& filters, int totalCount, bool isEnriching, std::function<void()> onClear,
                  QWidget* parent = nullptr);

    /// True while it shows the checking state.
    bool isChecking() const { return m_checking; }

    /// "in-app purchases", "Mac architectures", or both.
    static QString kindsText(const AppFilters& filters);
    static QString checkingDescription(const AppFilters& filters, int totalCount);
    static QString message(const AppFilters& filters, int totalCount);

private:
    bool m_checking = false;
};

} // namespace korvane
