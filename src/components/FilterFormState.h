#pragma once

#include "models/AppFilters.h"
#include "models/Platform.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace korvane {

/// What the filter form keeps while it is open: the texts and flags of its four typed rows, and the
/// rules that turn picker choices and typed text into criteria. It holds no copy of the criteria: every
/// operation reads and writes the `AppFilters` it is handed, so the caller's list follows each edit.
class FilterFormState
{
public:
    /// The selection of a picker that offers "Custom…".
    static constexpr double kCustomPrice = -1;
    static constexpr std::int64_t kCustomCount = -1;
    static const QString kCustomTag;

    static const std::vector<double> kMaxPricePresets;
    static const std::vector<std::int64_t> kRatingsCountPresets;
    static const std::vector<double> kMinRatingPresets;
    static const std::vector<ReleasedFilter> kReleasedPresets;
    static const QStringList kMacOSVersionPresets;
    static const QStringList kIOSVersionPresets;

    explicit FilterFormState(Platform platform = Platform::mac)
        : m_platform(platform)
    {}

    Platform platform() const { return m_platform; }

    const QStringList& versionPresets() const;

    QString customText;
    bool isCustom = false;
    QString customRatingsText;
    bool isCustomRatings = false;
    QString customOSText;
    bool isCustomOS = false;
    bool isCustomReleased = false;
    bool releasedIsBefore = true;
    QString releasedYearText;

    // The four pickers' selections, worked out from the criteria and the row flags, and their writes.
    // Choosing "Custom…" fills the row's text and applies it at once, as typing would.
    std::optional<double> maxPriceSelection(const AppFilters& filters) const;
    void setMaxPriceSelection(AppFilters& filters, std::optional<double> selection);
    std::int64_t ratingsCountSelection(const AppFilters& filters) const;
    void setRatingsCountSelection(AppFilters& filters, std::int64_t selection);
    QString runsOnSelection(const AppFilters& filters) const;
    void setRunsOnSelection(AppFilters& filters, const QString& selection);
    QString releasedSelection(const AppFilters& filters) const;
    void setReleasedSelection(AppFilters& filters, const QString& selection);

    // Typed text into criteria; text that does not read clears the criterion (the form says so for a price).
    void applyCustomPrice(AppFilters& filters) const;
    void applyCustomRatings(AppFilters& filters) const;
    void applyCustomOS(AppFilters& filters) const;
    void applyCustomReleased(AppFilters& filters) const;

    /// A typed count: "2.5k", "1.5M", "10 000", "1.000"; nothing for text that is no count above 0 or
    /// that does not fit a 64-bit count.
    static std::optional<std::int64_t> parseNumber(const QString& text);

    /// A typed price, read by the reader of the watchlist's target price (`TypedPrice`), with the sign
    /// of any currency or none; nothing for text that is no price above 0 or could name two amounts.
    static std::optional<double> parsePrice(const QString& text);

    /// What the typed price row says of a text that sets no maximum; nothing for a text that sets one
    /// and for an empty one.
    static std::optional<QString> priceRefusal(const QString& text);

    /// The text the typed price row starts from: the price with 0 to 2 fraction digits in the user's
    /// locale, without grouping so that it reads back.
    static QString priceFieldText(double price);

private:
    Platform m_platform;
};

} // namespace korvane
