#include "components/ShowcaseRowStates.h"

#include "app/AppState.h"
#include "app/ImageLoader.h"
#include "services/ArtworkAddress.h"

#include <QCoroFuture>
#include <QPointer>
#include <QStringBuilder>
#include <QtConcurrent>

namespace korvane {

namespace {

constexpr double kUprightPhone = 6.0 / 13.0;

std::vector<std::string> previewUrls(const ShowcasePreview& preview)
{
    if (preview.kind == ShowcasePreview::Kind::landscape || preview.kind == ShowcasePreview::Kind::portrait) {
        return preview.urls;
    }
    return {};
}

} // namespace

ShowcaseRowStates::ShowcaseRowStates(AppState& appState, ReadPage readPage, ImageLoader& loader, QObject* parent)
    : QObject(parent)
    , m_appState(appState)
    , m_readPage(std::move(readPage))
    , m_loader(loader)
{
    m_pool.setMaxThreadCount(4);
}

ShowcaseRowStates::~ShowcaseRowStates()
{
    m_rows.clear();
    m_pool.waitForDone();
}

ShowcaseRowStates::Row& ShowcaseRowStates::row(std::int64_t trackId)
{
    auto& slot = m_rows[trackId];
    if (!slot) {
        slot = std::make_unique<Row>();
    }
    return *slot;
}

void ShowcaseRowStates::clear()
{
    m_rows.clear();
}

QString ShowcaseRowStates::pageKey(const ITunesApp& app) const
{
    return QString::number(app.trackId) % QLatin1Char('-') % QString::fromStdString(m_appState.country()) %
           QLatin1Char('-') % QString::fromUtf8(rawValue(m_appState.platform()));
}

ShowcasePreview ShowcaseRowStates::preview(const ITunesApp& app) const
{
    const auto found = m_rows.find(app.trackId);
    const Row* state = found == m_rows.end() ? nullptr : found->second.get();
    std::optional<std::vector<std::string>> scraped = state ? state->scrapedMac : std::nullopt;
    // A row that has not been shown yet has read nothing: it is pending like a fresh row.
    ShowcasePreview preview = ShowcasePreview::content(app, m_appState.platform(), scraped);
    if (preview.kind == ShowcasePreview::Kind::pending && state && state->pageFailedAt) {
        preview.kind = ShowcasePreview::Kind::failed;
    }
    return preview;
}

double ShowcaseRowStates::aspect(const ITunesApp& app, const std::string& url) const
{
    const auto found = m_rows.find(app.trackId);
    if (found != m_rows.end()) {
        const auto measured = found->second->aspects.find(url);
        if (measured != found->second->aspects.end()) {
            return measured->second;
        }
    }
    if (const auto size = pixelSize(url); size && size->height > 0) {
        return size->width / size->height;
    }
    return kUprightPhone;
}

void ShowcaseRowStates::rowShown(const ITunesApp& app)
{
    Row& state = row(app.trackId);
    startPageJob(app, state);
    startAspectJob(app, state);
}

void ShowcaseRowStates::startPageJob(const ITunesApp& app, Row& state)
{
    const QString key = pageKey(app);
    // A page that failed is asked for again once the pause has passed; the row says so until it is read.
    const bool retrying = state.pageFailedAt && state.pageJob.key() == key &&
                          std::chrono::steady_clock::now() - *state.pageFailedAt >= m_retryPause;
    if (retrying) {
        state.pageJob.cancel();
    }
    if (!state.pageJob.setKey(key)) {
        return;
    }
    // A retry under way counts its pause from its start, so that repainting the row does not start another.
    state.pageFailedAt = retrying ? std::optional(std::chrono::steady_clock::now()) : std::nullopt;
    if (m_appState.platform() != Platform::mac || ShowcasePreview::isMacAppWithMacScreenshots(app)) {
        return;
    }
    state.scrapedMac.reset();
    emit rowChanged(app.trackId);
    const auto pageTicket = state.pageJob.ticket();
    const std::int64_t trackId = app.trackId;
    [](QPointer<ShowcaseRowStates> self, QCoro::Task<Attempt<std::vector<std::string>>> read, std::int64_t id,
       KeyedTask::Ticket ticket) -> QCoro::Task<> {
        auto page = co_await std::move(read);
        if (!self) {
            co_return;
        }
        const auto found = self->m_rows.find(id);
        if (found == self->m_rows.end() || !found->second->pageJob.isCurrent(ticket) || page.cancelled) {
            co_return;
        }
        if (page.value) {
            found->second->scrapedMac = std::move(*page.value);
            found->second->pageFailedAt.reset();
        } else {
            found->second->pageFailedAt = std::chrono::steady_clock::now();
        }
        emit self->rowChanged(id);
    }(QPointer<ShowcaseRowStates>(this), readPage(m_pool, m_readPage, trackId, m_appState.country(), pageTicket.cancel),
                                 trackId, pageTicket);
}

QCoro::Task<Attempt<std::vector<std::string>>> ShowcaseRowStates::readPage(QThreadPool& pool, ReadPage read,
                                                                           std::int64_t trackId, std::string country,
                                                                           CancelToken cancel)
{
    auto page = QtConcurrent::run(&pool, [read = std::move(read), trackId, country, cancel] {
        return attempt([&] { return read ? read(trackId, country, cancel) : std::vector<std::string>{}; });
    });
    co_return co_await page;
}

void ShowcaseRowStates::startAspectJob(const ITunesApp& app, Row& state)
{
    const auto shownUrls = previewUrls(preview(app));
    QStringList parts;
    for (const auto& url : shownUrls) {
        parts.append(QString::fromStdString(url));
    }
    if (!state.aspectJob.setKey(parts.join(QLatin1Char('|')))) {
        return;
    }
    const auto aspectTicket = state.aspectJob.ticket();
    [](QPointer<ShowcaseRowStates> self, ImageLoader& loader, std::vector<std::string> urls, std::int64_t id,
       KeyedTask::Ticket ticket) -> QCoro::Task<> {
        for (const auto& url : urls) {
            if (!self) {
                co_return;
            }
            auto found = self->m_rows.find(id);
            if (found == self->m_rows.end() || !found->second->aspectJob.isCurrent(ticket)) {
                co_return;
            }
            if (found->second->aspects.contains(url)) {
                continue;
            }
            auto image = loader.cachedImage(url);
            if (!image) {
                image = co_await loader.image(url, ticket.cancel);
                if (!self) {
                    co_return;
                }
                found = self->m_rows.find(id);
                if (found == self->m_rows.end() || !found->second->aspectJob.isCurrent(ticket)) {
                    co_return;
                }
            }
            if (!image || image->height() <= 0) {
                continue;
            }
            found->second->aspects[url] = static_cast<double>(image->width()) / image->height();
            emit self->rowChanged(id);
        }
    }(QPointer<ShowcaseRowStates>(this), m_loader, shownUrls, app.trackId, aspectTicket);
}

} // namespace korvane
