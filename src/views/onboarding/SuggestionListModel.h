#pragma once

#include "models/ITunesApp.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QImage>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace korvane {

class ImageLoader;

/// The onboarding's suggested apps, checked while picked. Icons arrive after the rows, through
/// dataChanged. Main thread.
class SuggestionListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role
    {
        priceRole = Qt::UserRole + 1,
        artworkRole,
        trackIdRole,
    };

    /// The loader must outlive the model.
    explicit SuggestionListModel(ImageLoader& loader, QObject* parent = nullptr);

    /// Replaces the rows and starts loading their icons (none when `loadArtwork` is false).
    void setApps(std::vector<ITunesApp> apps, bool loadArtwork = true);
    void setSelected(std::set<std::int64_t> selected);

    const std::vector<ITunesApp>& apps() const { return m_apps; }

    /// The icon address of an app: the largest it has that is a usable address.
    static std::optional<std::string> artworkUrl(const ITunesApp& app);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    /// The user picked or unpicked an app.
    void toggled(std::int64_t trackId);

private:
    QCoro::Task<> loadArtwork(std::string url);

    ImageLoader& m_loader;
    std::vector<ITunesApp> m_apps;
    std::set<std::int64_t> m_selected;
    std::map<std::string, QImage> m_artwork;
};

} // namespace korvane
