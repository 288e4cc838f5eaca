#pragma once

#include "app/KeyedTask.h"

#include <QImage>
#include <QWidget>
#include <optional>
#include <string>

class QPainter;

namespace korvane {

class ImageLoader;
struct ITunesApp;

/// An app's icon as a rounded square of a given side, with a dashed-app placeholder while no image
/// is there (for ever when the app has no artwork or the load fails).
class AppArtwork : public QWidget
{
    Q_OBJECT

public:
    /// The loader must outlive the widget; by default the shared one.
    AppArtwork(std::optional<std::string> url, double size, ImageLoader& loader, QWidget* parent = nullptr);

    void setUrl(std::optional<std::string> url);

    const std::optional<std::string>& url() const { return m_url; }

    /// The address loaded for the widget's side on its screen.
    std::optional<std::string> sizedUrl() const;

    bool hasImage() const { return m_image.has_value(); }

    QSize sizeHint() const override;

    /// The first present of the 512, 100 and 60 pixel artwork fields; nothing when it is no valid
    /// address (a present but broken 512 field is not passed over for the smaller ones).
    static std::optional<std::string> artworkUrl(const ITunesApp& app);

    /// The artwork address asking for size × max(1, scale) pixels, rounded half away from zero.
    static std::optional<std::string> sizedUrl(const std::optional<std::string>& url, double size, double scale);

    /// Draws the icon (or the placeholder when `image` is null) into the square `rect`.
    static void paint(QPainter& painter, const QRectF& rect, const QImage* image, const QPalette& palette);

protected:
    static void compose(QPainter& painter, const QRectF& rect, const QImage* image, const QPalette& palette);
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void load();

    std::optional<std::string> m_url;
    double m_size;
    ImageLoader& m_loader;
    std::optional<QImage> m_image;
    KeyedTask m_task;
};

} // namespace korvane
