/*
 * Builds a My Apps record from a store app plus, after a scan, the installed copy's details, and
 * later answers questions from those stored fields alone. The version line rests on the update
 * test, which needs both an installed and a store version. Platform and source are kept as raw
 * text, and the schema names the fields that the store writes.
 */
#include "models/OwnedApp.h"

#include "models/ByteCountFormatter.h"
#include "models/RecordRules.h"
#include "models/VersionCompare.h"

namespace korvane {

// `addedByHand` only picks the source text; the installed fields depend on `installed` alone. The
// record keeps the temporary id from its member initializer, so two records built from the same
// app are not equal.
OwnedApp::OwnedApp(const ITunesApp& app, Platform platform_, std::string country_, bool addedByHand,
                   const std::optional<InstalledApp>& installed, Date now)
    : trackId(app.trackId)
    , country(std::move(country_))
    , platformRaw(rawValue(platform_))
    , name(app.trackName)
    , sellerName(RecordRules::sellerOf(app))
    , artworkUrl(RecordRules::artworkOf(app))
    , bundleId(app.bundleId)
    , trackViewUrl(app.trackViewUrl)
    , sourceRaw(addedByHand ? "manual" : "scanned")
    , addedAt(now)
    , storeVersion(app.version)
    , priceWhenAdded(app.price)
    , currency(app.currency)
    , primaryGenreName(app.primaryGenreName)
{
    if (installed) {
        installedVersion = installed->version;
        installedPath = installed->path;
        installedSizeBytes = installed->sizeBytes;
    }
    // The scan date follows the version, not `installed` itself: without a version it stays empty,
    // even if a path and size were copied.
    if (installedVersion) {
        lastScannedAt = now;
    }
}

bool OwnedApp::hasUpdate() const
{
    // An empty text counts as unknown, like a missing one, so compareVersions only gets texts with
    // content.
    if (!installedVersion || !storeVersion || installedVersion->empty() || storeVersion->empty()) {
        return false;
    }
    return compareVersions(*storeVersion, *installedVersion) > 0;
}

std::string OwnedApp::versionText() const
{
    // Installed 1.2 with store 1.3 reads "1.2 → 1.3"; without an update the installed version
    // stands alone.
    if (installedVersion) {
        if (storeVersion && hasUpdate()) {
            return *installedVersion + " \u2192 " + *storeVersion;
        }
        return *installedVersion;
    }
    // With no installed version the store's is shown, or a dash if that is missing too.
    return storeVersion.value_or("\u2014");
}

std::optional<Url> OwnedApp::artworkURL() const
{
    return RecordRules::parsedURL(artworkUrl);
}

std::optional<std::string> OwnedApp::sizeText() const
{
    if (!installedSizeBytes || *installedSizeBytes < 1) {
        return std::nullopt;
    }
    return fileByteCountText(*installedSizeBytes);
}

// The way back is partial: the price is the one from when the app was added, the seller also fills
// in as artist, and country and installed details are dropped.
ITunesApp OwnedApp::asITunesApp() const
{
    ITunesApp app;
    app.trackId = trackId;
    app.trackName = name;
    app.bundleId = bundleId;
    app.sellerName = sellerName;
    app.artistName = sellerName;
    app.kind = RecordRules::kindOf(platform());
    app.price = priceWhenAdded;
    app.currency = currency;
    app.version = storeVersion;
    app.primaryGenreName = primaryGenreName;
    app.artworkUrl512 = artworkUrl;
    app.trackViewUrl = trackViewUrl;
    return app;
}

const ModelSchema<OwnedApp>& OwnedApp::schema()
{
    using M = OwnedApp;
    // Built once, on the first call. Each name also decides its column through storedName, so
    // renaming one changes the column. The last list is an index over trackId and country
    // together; it does not make the pair unique.
    static const ModelSchema<M> schema("OwnedApp",
                                       {
                                           {"trackId", &M::trackId},
                                           {"country", &M::country},
                                           {"platformRaw", &M::platformRaw},
                                           {"name", &M::name},
                                           {"sellerName", &M::sellerName},
                                           {"artworkUrl", &M::artworkUrl},
                                           {"bundleId", &M::bundleId},
                                           {"trackViewUrl", &M::trackViewUrl},
                                           {"sourceRaw", &M::sourceRaw},
                                           {"addedAt", &M::addedAt},
                                           {"installedVersion", &M::installedVersion},
                                           {"installedPath", &M::installedPath},
                                           {"lastScannedAt", &M::lastScannedAt},
                                           {"storeVersion", &M::storeVersion},
                                           {"priceWhenAdded", &M::priceWhenAdded},
                                           {"currency", &M::currency},
                                           {"installedSizeBytes", &M::installedSizeBytes},
                                           {"primaryGenreName", &M::primaryGenreName},
                                       },
                                       {{"trackId", "country"}});
    return schema;
}

} // namespace korvane
