#pragma once

#include "app/BlockingCall.h"
#include "app/KeyedTask.h"
#include "models/ITunesApp.h"
#include "platform/CancelToken.h"
#include "services/ShowcasePreview.h"

#include <QObject>
#include <QThreadPool>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace korvane {

class AppState;
class ImageLoader;

/// What each showcase row keeps while its list lives, and the row's two jobs: reading the Mac
/// screenshots from the product page of an app whose record has none (when the Mac is chosen), and
/// measuring the shape of each preview screenshot from the loaded image. A job starts when its row
/// comes into view and again when its key changes (the app, storefront and platform for the first,
/// the preview addresses for the second); a result for an old key is dropped. A page that could not
/// be read makes the preview failed, not empty, and is asked for again when its row is shown once the
/// retry pause has passed. Main thread.
class ShowcaseRowStates : public QObject
{
    Q_OBJECT

public:
    /// The screenshots of an app's product page; throws when the page cannot be read.
    using ReadPage = std::function<std::vector<std::string>(std::int64_t trackId, const std::string& country,
                                                            const CancelToken& cancel)>;

    /// How long a row whose page could not be read waits before it asks again.
    static constexpr std::chrono::milliseconds kRetryPause{30'000};

    /// The state, the loader and the reader must outlive this object.
    ShowcaseRowStates(AppState& appState, ReadPage readPage, ImageLoader& loader, QObject* parent = nullptr);
    ~ShowcaseRowStates() override;

    /// Called when the app's row comes into view: starts whichever job's key changed.
    void rowShown(const ITunesApp& app);

    /// The preview for the app with what the row has read so far.
    ShowcasePreview preview(const ITunesApp& app) const;

    /// The width over height of a preview screenshot: measured, else read from its address, else 6/13.
    double aspect(const ITunesApp& app, const std::string& url) const;

    /// "<trackId>-<storefront>-<platform>": the key of the product-page read.
    QString pageKey(const ITunesApp& app) const;

    /// Forgets the rows (a new list).
    void clear();

    void setRetryPause(std::chrono::milliseconds pause) { m_retryPause = pause; }

signals:
    /// Something the app's row draws changed.
    void rowChanged(qint64 trackId);

private:
    struct Row
    {
        std::optional<std::vector<std::string>> scrapedMac;
        /// When the page could not be read, until it is.
        std::optional<std::chrono::steady_clock::time_point> pageFailedAt;
        std::map<std::string, double> aspects;
        KeyedTask pageJob;
        KeyedTask aspectJob;
    };

    Row& row(std::int64_t trackId);
    void startPageJob(const ITunesApp& app, Row& state);
    void startAspectJob(const ITunesApp& app, Row& state);
    static QCoro::Task<Attempt<std::vector<std::string>>>
    readPage(QThreadPool& pool, ReadPage read, std::int64_t trackId, std::string country, CancelToken cancel);

    AppState& m_appState;
    ReadPage m_readPage;
    ImageLoader& m_loader;
    std::chrono::milliseconds m_retryPause = kRetryPause;
    std::unordered_map<std::int64_t, std::unique_ptr<Row>> m_rows;
    QThreadPool m_pool;
};

} // namespace korvane
