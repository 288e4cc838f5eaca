#include "app/PriceSeedService.h"

#include "app/AppDefaults.h"
#include "app/Handoff.h"
#include "app/LibraryRead.h"
#include "app/UnsavedReason.h"
#include "models/DecodingError.h"
#include "platform/AsciiText.h"
#include "platform/Gzip.h"
#include "platform/HttpCache.h"
#include "platform/HttpClient.h"
#include "platform/SettingsKeys.h"
#include "platform/StoreError.h"
#include "platform/StoreHosts.h"
#include "services/DataStore.h"

#include <QCoroSignal>
#include <QFile>
#include <QThreadPool>
#include <memory>

namespace korvane {

namespace {

constexpr const char* kBundledRecord = "bundled";
constexpr const char* kRemoteRecord = "remote-";

std::unique_ptr<HttpClient> makeSession()
{
    HttpClient::Options options;
    options.idleTimeout = std::chrono::seconds(20);
    options.cache = HttpCache::shared();
    return std::make_unique<HttpClient>(options);
}

std::vector<std::string> storedStorefronts(const UserDefaults& defaults)
{
    const auto& setting = SettingsKeys::priceSeedPublishedStorefronts;
    const auto stored = defaults.value(setting.key);
    if (!stored || !stored->is_array()) {
        return std::vector<std::string>(setting.fallback.begin(), setting.fallback.end());
    }
    std::vector<std::string> codes;
    for (const auto& code : *stored) {
        if (code.is_string()) {
            codes.push_back(code.get<std::string>());
        }
    }
    return codes;
}

std::optional<PriceSeed> readSeedFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    return PriceSeedService::decodeSeed(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

} // namespace

PriceSeedService::PriceSeedService(Collaborators collaborators, QObject* parent)
    : QObject(parent)
    , m_parts(std::move(collaborators))
    , m_session(makeSession())
    , m_publishedStorefronts(storedStorefronts(m_parts.defaults.defaults()))
{}

PriceSeedService::~PriceSeedService()
{
    m_cancel.cancel();
}

std::optional<std::string> PriceSeedService::publishedURL()
{
    static const std::optional<std::string> url = []() -> std::optional<std::string> {
        try {
            if (const auto base = StoreHosts::fromEnvironment().priceDataBase) {
                return *base + kPublishedPath;
            }
        } catch (const std::invalid_argument&) {
            // A bad override of any host leaves the published data unreachable, not the application.
        }
        return std::nullopt;
    }();
    return url;
}

QCoro::Task<> PriceSeedService::importBundledIfNeeded(QString path)
{
    const auto readFile = [path] {
        return readSeedFile(path);
    };
    auto seed = co_await runOnWorker(this, m_parts.pool, readFile);
    if (!seed) {
        co_return;
    }
    const auto generatedAt = seed->generatedAt;
    if (generatedAt) {
        const bool current = co_await importedSince(kBundledRecord, *generatedAt);
        if (current) {
            co_return;
        }
    }
    const auto result = co_await importSeed(std::move(*seed));
    if (!result) {
        co_return;
    }
    m_parts.defaults.set(SettingsKeys::priceSeedImportedStamp.key,
                         generatedAt ? formatIso8601(*generatedAt) : std::string("unknown"));
    if (generatedAt) {
        co_await saveImportRecord(kBundledRecord, *generatedAt);
    }
}

QCoro::Task<bool> PriceSeedService::refreshPublishedIfDue(std::string code, bool force)
{
    const auto check = co_await checkPublished(std::move(code), force);
    co_return check.imported;
}

QCoro::Task<PublishedPriceCheck> PriceSeedService::checkPublished(std::string code, bool force)
{
    if (code.empty()) {
        co_return PublishedPriceCheck{};
    }
    auto lower = AsciiText::lowered(code);
    const Date started = m_parts.now();
    if (!startCheckIfDue(lower, force)) {
        // A check under way is not yet an outcome: wait for it, so that its failure is told here too.
        while (m_checking.contains(lower)) {
            const QString ended = co_await qCoro(this, &PriceSeedService::publishedCheckEnded);
            if (ended.toStdString() == lower) {
                break;
            }
        }
        // Not due: the storefront's last check stands, and so does its failure.
        PublishedPriceCheck standing;
        if (const auto found = m_publishedFailures.find(lower); found != m_publishedFailures.end()) {
            standing.failure = found->second;
        }
        co_return standing;
    }
    m_checking.insert(lower);
    PublishedPriceCheck check;
    try {
        check = co_await importPublished(std::move(code), lower);
    } catch (const OwnerGone&) {
        // This service is gone, and its waiters with it.
        throw;
    } catch (...) {
        endCheck(lower);
        throw;
    }
    check.asked = true;
    if (check.answered) {
        // Only an answered check is remembered past this run: a failed one is due at the next start.
        storeDate(std::string(SettingsKeys::priceSeedLastWebCheckPrefix) + lower, started);
    }
    if (check.answered || check.unsaved) {
        // The stored stamp governs an answered check; prices had but not saved are due again at once.
        m_triedAt.erase(lower);
    }
    if (check.failure) {
        m_publishedFailures[lower] = *check.failure;
    } else {
        m_publishedFailures.erase(lower);
    }
    endCheck(lower);
    co_return check;
}

QCoro::Task<PublishedPriceCheck> PriceSeedService::importPublished(std::string code, std::string lower)
{
    PublishedPriceCheck check;
    // Every way below that ends short of an import leaves its reason in the last error, which the
    // start of the check cleared.
    const auto failed = [this, &check] {
        if (m_parts.publishedURL) {
            check.failure = m_lastRemoteError;
        }
        return check;
    };
    const auto manifest = co_await readableManifest();
    if (!manifest) {
        co_return failed();
    }
    const auto entry = manifest->entry(code);
    if (!entry) {
        check.answered = true;
        co_return check;
    }
    const std::string recordKey = kRemoteRecord + lower;
    if (manifest->generatedAt) {
        const bool current = co_await importedSince(recordKey, *manifest->generatedAt);
        if (current) {
            check.answered = true;
            co_return check;
        }
    }
    // The manifest keeps a file name only when it is a bare name next to the manifest itself.
    auto seed = co_await downloadSeed(*m_parts.publishedURL + entry->documentFileName());
    if (!seed) {
        co_return failed();
    }
    const auto stamp = manifest->generatedAt ? manifest->generatedAt : seed->generatedAt;
    const auto result = co_await importSeed(std::move(*seed));
    if (!result) {
        check.unsaved = true;
        co_return failed();
    }
    if (stamp) {
        storeDate(std::string(SettingsKeys::priceSeedRemoteStampPrefix) + lower, *stamp);
        co_await saveImportRecord(recordKey, *stamp);
    }
    check.imported = result->pointsInserted > 0;
    check.answered = true;
    co_return check;
}

void PriceSeedService::endCheck(const std::string& lower)
{
    m_checking.erase(lower);
    emit publishedCheckEnded(QString::fromStdString(lower));
}

bool PriceSeedService::startCheckIfDue(const std::string& lower, bool force)
{
    const std::string key = std::string(SettingsKeys::priceSeedLastWebCheckPrefix) + lower;
    const auto now = m_parts.now();
    if (!force) {
        const auto lastCheck = storedDate(key);
        if (lastCheck && *lastCheck > now) {
            // Stamped while the clock ran ahead: the check counts as made now, and the six hours run
            // from now rather than to a date to come.
            storeDate(key, now);
            return false;
        }
        if (lastCheck && now.secondsSince(*lastCheck) < kRefreshSpacingSeconds) {
            return false;
        }
        // A check that failed in this run waits its six hours too, and its failure stands.
        const auto tried = m_triedAt.find(lower);
        if (tried != m_triedAt.end() && tried->second <= now &&
            now.secondsSince(tried->second) < kRefreshSpacingSeconds) {
            return false;
        }
    }
    m_triedAt[lower] = now;
    setLastRemoteError(std::nullopt);
    return true;
}

QCoro::Task<std::optional<SeedManifest>> PriceSeedService::readableManifest()
{
    auto manifest = co_await fetchManifest();
    if (!manifest) {
        co_return std::nullopt;
    }
    applyManifest(*manifest);
    if (manifest->schema > PriceSeed::kSupportedSchema) {
        setLastRemoteError("Published data uses a newer format than this version of Korvane understands.");
        co_return std::nullopt;
    }
    co_return manifest;
}

QCoro::Task<std::optional<PriceSeed>> PriceSeedService::downloadSeed(std::string url)
{
    auto bytes = co_await download(std::move(url));
    if (!bytes) {
        co_return std::nullopt;
    }
    // Shared, not copied, into the worker's body.
    const auto decode = [body = std::make_shared<const std::string>(std::move(*bytes))] {
        return decodeSeed(*body);
    };
    auto seed = co_await runOnWorker(this, m_parts.pool, decode);
    if (!seed) {
        setLastRemoteError("Downloaded price data couldn't be read.");
    }
    co_return seed;
}

QCoro::Task<bool> PriceSeedService::importedSince(std::string recordKey, Date date)
{
    auto& store = m_parts.store;
    const auto read = [&store, recordKey] {
        return readLibrary([&store, &recordKey] { return store.importRecord(recordKey); });
    };
    const auto imported = co_await runOnWorker(this, m_parts.pool, read);
    // The record only spares an import: one it could not read imports again, which adds only the
    // day prices not stored yet.
    co_return imported.succeeded() && *imported.value&&** imported.value >= date;
}

QCoro::Task<std::optional<SeedImportResult>> PriceSeedService::importSeed(PriceSeed seed)
{
    auto& store = m_parts.store;
    const auto importDocument = [&store, document = std::make_shared<const PriceSeed>(std::move(seed))] {
        return store.importPriceSeed(*document);
    };
    try {
        auto result = co_await runOnWorker(this, m_parts.pool, importDocument);
        setLastImport(result);
        co_return result;
    } catch (const StoreError& failure) {
        // Told in the words every unsaved change is told with.
        setLastRemoteError("Price data couldn't be saved: " + UnsavedReason::text(failure.reason()).toStdString() +
                           ".");
        co_return std::nullopt;
    }
}

QCoro::Task<> PriceSeedService::saveImportRecord(std::string recordKey, Date date)
{
    auto& store = m_parts.store;
    const auto save = [&store, recordKey, date] {
        store.saveImportRecord(recordKey, date);
    };
    // Without the record the next check imports again, which adds nothing stored already.
    if (const auto saved = co_await attemptOnWorker(this, m_parts.pool, save); !saved.succeeded()) {
        qWarning("Korvane: the price data's import could not be recorded: %s", saved.error.c_str());
    }
}

QCoro::Task<std::optional<std::string>> PriceSeedService::refreshPublishedStorefronts()
{
    if (!m_publishedStorefronts.empty()) {
        co_return std::nullopt;
    }
    const auto manifest = co_await fetchManifest();
    if (!manifest) {
        // Without a configured host nothing was asked.
        co_return m_parts.publishedURL ? m_lastRemoteError : std::nullopt;
    }
    applyManifest(*manifest);
    co_return std::nullopt;
}

QCoro::Task<std::optional<SeedManifest>> PriceSeedService::fetchManifest()
{
    std::string url = m_parts.publishedURL ? *m_parts.publishedURL + "manifest.json" : "";
    const auto bytes = co_await download(std::move(url));
    if (!bytes) {
        co_return std::nullopt;
    }
    try {
        co_return SeedManifest::decode(*bytes);
    } catch (const DecodingError&) {
        setLastRemoteError("Published price data couldn't be read.");
        co_return std::nullopt;
    }
}

void PriceSeedService::applyManifest(const SeedManifest& manifest)
{
    std::vector<std::string> codes;
    for (const auto& entry : manifest.storefronts) {
        codes.push_back(AsciiText::lowered(entry.country));
    }
    if (codes.empty()) {
        return;
    }
    // Kept below for the session, stored or not.
    m_parts.defaults.set(SettingsKeys::priceSeedPublishedStorefronts.key, codes,
                         AppDefaults::Refused::appliesUntilQuit);
    if (codes != m_publishedStorefronts) {
        m_publishedStorefronts = std::move(codes);
        emit publishedStorefrontsChanged();
    }
}

QCoro::Task<std::optional<std::string>> PriceSeedService::download(std::string url)
{
    if (!m_parts.publishedURL || url.empty()) {
        // Without a configured host the published data is as unreachable as an unknown host.
        setLastRemoteError(std::string(TransportError::description(TransportErrorCode::hostNotFound)));
        co_return std::nullopt;
    }
    const auto get = [session = m_session.get(), url, cancel = m_cancel] {
        return session->get(url, cancel);
    };
    const auto answer = co_await attemptOnWorker(this, m_parts.pool, get);
    if (answer.cancelled || answer.transportCode == TransportErrorCode::cancelled) {
        co_return std::nullopt;
    }
    if (!answer.succeeded()) {
        setLastRemoteError(answer.error);
        co_return std::nullopt;
    }
    if (!answer.value->isSuccess()) {
        setLastRemoteError("Price data server returned " + std::to_string(answer.value->status) + ".");
        co_return std::nullopt;
    }
    co_return std::move(answer.value->body);
}

std::optional<PriceSeed> PriceSeedService::decodeSeed(std::string_view bytes)
{
    try {
        // A host that serves the ".json.gz" files without a content encoding sends them compressed.
        auto seed = PriceSeed::decode(Gzip::inflateIfCompressed(bytes, PriceSeed::kMaxDocumentBytes));
        if (seed.schema > PriceSeed::kSupportedSchema) {
            return std::nullopt;
        }
        return seed;
    } catch (const DecodingError&) {
        return std::nullopt;
    } catch (const GzipError&) {
        return std::nullopt;
    }
}

QStringList PriceSeedService::publishedStorefrontList() const
{
    QStringList list;
    for (const auto& code : m_publishedStorefronts) {
        list.append(QString::fromStdString(code));
    }
    return list;
}

void PriceSeedService::setLastImport(SeedImportResult result)
{
    if (m_lastImport != result) {
        m_lastImport = std::move(result);
        emit lastImportChanged();
    }
}

void PriceSeedService::setLastRemoteError(std::optional<std::string> error)
{
    if (m_lastRemoteError != error) {
        m_lastRemoteError = std::move(error);
        emit lastRemoteErrorChanged();
    }
}

std::optional<Date> PriceSeedService::storedDate(const std::string& key) const
{
    const auto text = m_parts.defaults.defaults().string(key);
    return text ? parseIso8601(*text, true) : std::nullopt;
}

void PriceSeedService::storeDate(const std::string& key, Date date)
{
    m_parts.defaults.set(key, formatIso8601(date));
}

} // namespace korvane
