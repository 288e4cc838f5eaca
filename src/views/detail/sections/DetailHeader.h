#pragma once

#include "components/ViewTints.h"
#include "models/AppEnrichment.h"
#include "models/ITunesApp.h"
#include "models/MaintenanceHealth.h"
#include "models/MonetizationModel.h"
#include "models/Platform.h"

#include <QUrl>
#include <QWidget>
#include <optional>
#include <string>

class QBoxLayout;
class QLabel;
class QVBoxLayout;

namespace korvane {

class AppDetailState;
class CapsuleBadge;
class MaintenanceBadge;
class SectionFailureNote;
struct PageContext;

/// The top of the detail page: the app's icon; its name, developer, tagline, rating line, badges,
/// price and store button; and the catalog's chart position when there is one, or why the catalog
/// could not be asked.
class DetailHeader : public QWidget
{
    Q_OBJECT

public:
    DetailHeader(AppDetailState& state, const PageContext& context, QWidget* parent = nullptr);

    MaintenanceBadge* maintenanceBadge() const { return m_maintenanceBadge; }

    /// The seller, else the artist; nothing without either.
    static std::optional<std::string> developerName(const ITunesApp& app);
    /// The catalog's tagline when it gave one (even empty), else the app's; nothing when empty.
    static std::optional<std::string> tagline(const ITunesApp& app, const AppEnrichment& enrichment);
    static std::optional<std::string> editorialBadge(const ITunesApp& app, const AppEnrichment& enrichment);
    /// From the catalog's purchases when it listed any, else from the app record.
    static MonetizationModel monetizationModel(const ITunesApp& app, const AppEnrichment& enrichment);
    /// The app, with the catalog's device families when the record has none.
    static ITunesApp platformCheckedApp(const ITunesApp& app, const AppEnrichment& enrichment);
    /// The storefront's name, or the code in upper case when no storefront has it.
    static QString storefrontName(const std::string& code);
    /// "Top Free in Productivity — position 12 on the United States storefront".
    static QString chartHelp(const ChartPosition& position, const std::string& country);
    /// The address of a store link, only when it is a valid https one.
    static std::optional<QUrl> webLink(const std::optional<std::string>& text);

signals:
    /// The developer's name was clicked: show all apps of that developer.
    void developerRequested(std::int64_t artistId, const QString& name);

private:
    struct Shown
    {
        ITunesApp app;
        AppEnrichment enrichment;
        /// In My Apps as read; while My Apps is not known, `ownedFailure` tells why when its read failed.
        bool isOwned = false;
        QString ownedFailure;
        std::optional<AppRating> rating;
        bool showsMaintenance = false;
        MaintenanceThresholds thresholds;
        std::string country;
        Platform platform = Platform::mac;
        /// The record was answered in the page's storefront and platform.
        bool isRecordOfPage = true;

        bool operator==(const Shown&) const = default;
    };

    void refresh();
    void build();
    void followLookup();
    QWidget* identityColumn(const Shown& shown);
    QBoxLayout* titleRow(const Shown& shown, QWidget* identity);
    static CapsuleBadge* titleMark(QWidget* identity, const QString& name, ViewTints::Tint tint, const QString& symbol,
                                   const QString& text, const QString& help);
    void addDeveloper(QVBoxLayout& column, const ITunesApp& app, QWidget* identity);
    QBoxLayout* ratingRow(const Shown& shown, QWidget* identity);
    QBoxLayout* badgeRow(const Shown& shown, QWidget* identity);
    QBoxLayout* priceRow(const Shown& shown, QWidget* identity);
    QWidget* chartBadge(const ChartPosition& position, const std::string& country);

    AppDetailState& m_state;
    const PageContext& m_context;
    std::optional<Shown> m_shown;
    MaintenanceBadge* m_maintenanceBadge = nullptr;
    SectionFailureNote* m_catalogFailure = nullptr;
    SectionFailureNote* m_flagsFailure = nullptr;
    SectionFailureNote* m_lookupFailure = nullptr;
    QLabel* m_lookupPending = nullptr;
};

} // namespace korvane
