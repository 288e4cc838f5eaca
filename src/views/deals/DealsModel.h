#pragma once

#include "components/ArtworkRequests.h"
#include "components/RecordListModel.h"
// moc cannot read the concepts beneath this header.
#ifndef Q_MOC_RUN
#include "models/Deal.h"
#endif

#include <QString>
#include <string>
#include <vector>

namespace korvane {

/// One row of the deals list: a section header ("Gone Free", "Price Drops") or one deal.
struct DealRow
{
    enum class Kind
    {
        header,
        deal,
    };

    enum class Section
    {
        goneFree,
        priceDrops,
    };

    Kind kind = Kind::deal;
    Section section = Section::priceDrops;
    /// Headers: the section's title and the number of its deals.
    QString title;
    int count = 0;
    /// Deals: the deal shown.
    Deal deal;

    QString id() const;
};

/// The rows of the deals list: each non-empty section as its header and its deals, free ones first.
class DealsModel : public RecordListModel<DealRow>
{
    Q_OBJECT

public:
    static constexpr double kArtworkSide = 44;

    explicit DealsModel(ImageLoader& loader, QObject* parent = nullptr);

    void setSections(const std::vector<Deal>& goneFree, const std::vector<Deal>& priceDrops);

    /// The icon's address at the row's size.
    static std::optional<std::string> artworkUrl(const ITunesApp& app);

protected:
    bool sameContent(const DealRow& fresh, const DealRow& shown) const override;
    QVariant recordData(const DealRow& row, int index, int role) const override;
    std::optional<std::string> rowArtworkUrl(const DealRow& row) const override;

private:
    /// What a screen reader hears for a deal: the name, the price now, the price before and the cut.
    static QString spokenText(const Deal& deal);

    mutable ArtworkRequests m_artwork;
};

} // namespace korvane
