#pragma once

#include "components/ContentUnavailableView.h"
#include "models/AppFilters.h"

#include <functional>

namespace korvane {

/// What a result page shows when it has results but its filters hide all of them: why, and a way to
/// clear the filters. While the facts that the purchases, architecture and (on the Mac) rating filters
/// need are still being read, it says so instead.
class NoMatchesView : public ContentUnavailableView
{
    Q_OBJECT

public:
    /// `platform`: the one the criteria refer to.
    NoMatchesView(const AppFilters& filters, Platform platform, int totalCount, bool isEnriching,
                  std::function<void()> onClear, QWidget* parent = nullptr);

    /// True while it shows the checking state.
    bool isChecking() const { return m_checking; }

    /// "in-app purchases", "Mac architectures", "ratings", or several of them.
    static QString kindsText(const AppFilters& filters, Platform platform);
    static QString checkingDescription(const AppFilters& filters, Platform platform, int totalCount);
    static QString message(const AppFilters& filters, Platform platform, int totalCount);

private:
    bool m_checking = false;
};

} // namespace korvane
