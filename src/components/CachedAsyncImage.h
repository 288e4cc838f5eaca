#pragma once

#include "platform/CancelToken.h"

#include <QCoroTask>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace korvane {

class ImageLoader;

/// Shows a store image from the image loader, and its placeholder until the image is there. An image
/// already in memory shows at once. When the address changes, or the widget goes, a load still running
/// for the old address is not shown, and one still waiting for its turn is dropped.
class CachedAsyncImage : public QWidget
{
    Q_OBJECT

public:
    enum class ContentMode
    {
        fit,
        fill,
    };

    using PlaceholderBuilder = std::function<QWidget*(QWidget* parent)>;

    /// The loader must outlive the widget.
    CachedAsyncImage(std::optional<std::string> url, ContentMode contentMode, const PlaceholderBuilder& placeholder,
                     ImageLoader& loader, QWidget* parent = nullptr);
    ~CachedAsyncImage() override;

    void setUrl(std::optional<std::string> url);

    const std::optional<std::string>& url() const { return m_url; }

    bool hasImage() const { return m_image.has_value(); }

    const std::optional<QImage>& image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void startLoad();
    static QCoro::Task<> load(ImageLoader& loader, std::string url, QPointer<CachedAsyncImage> self,
                              std::uint64_t generation, CancelToken cancel);
    void setImage(std::optional<QImage> image);

    std::optional<std::string> m_url;
    ContentMode m_contentMode;
    QWidget* m_placeholder;
    ImageLoader& m_loader;
    std::optional<QImage> m_image;
    /// Counts address changes; a load for an older one is dropped when it ends.
    std::uint64_t m_generation = 0;
    /// Cancelled when the address changes or the widget goes.
    CancelToken m_addressShown;
    bool m_loadPending = true;
};

} // namespace korvane
