#pragma once

#include "app/SavedSearchRequest.h"
#include "models/Date.h"
#include "models/SavedSearch.h"
#include "models/SearchPreset.h"

#include <QAbstractListModel>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace korvane {

/// The column of the saved-searches page as list rows: the "Suggested" header and the visible
/// presets (or the restore link when every preset is hidden), the "Your Searches" header, then the
/// saved searches newest first (or the note on how to save one).
class SavedSearchesModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum class Kind
    {
        header,
        preset,
        restore,
        note,
        saved,
    };

    enum Role
    {
        KindRole = Qt::UserRole + 1, ///< int of Kind
        DetailRole,                  ///< QString: the preset's detail, or the saved search's query and summary
        SymbolRole,                  ///< QString: the symbol name of a card
        LastUsedRole,                ///< QString: the relative time of a saved search's last use, or empty
    };

    explicit SavedSearchesModel(QObject* parent = nullptr);

    /// The hidden preset ids as the user default holds them, and the saved searches newest first.
    void setContent(const std::string& hiddenPresets, std::vector<SavedSearch> searches);

    /// The clock of the relative times.
    void setNow(std::function<Date()> now) { m_now = std::move(now); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    /// A header or the note is no item: the keyboard passes it by.
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    Kind kind(int row) const;
    const SearchPreset* preset(int row) const;
    const SavedSearch* savedSearch(int row) const;

    int savedCount() const { return static_cast<int>(m_searches.size()); }

    /// "1 suggested", or "3 saved · 1 suggested".
    QString subtitle() const;

    /// The ids in the user default: split at ",", empty pieces dropped, pieces kept as they are.
    static std::set<std::string> hiddenIds(const std::string& hiddenPresets);
    /// The presets, in table order, whose id is not hidden.
    static std::vector<SearchPreset> visiblePresets(const std::string& hiddenPresets);
    /// The user default after hiding `id`: every hidden id once, ascending, joined by ",".
    static std::string hiding(const std::string& hiddenPresets, const std::string& id);
    /// A preset's request: no query, the current platform and storefront, the preset's sort and filters.
    static SavedSearchRequest request(const SearchPreset& preset, Platform platform, const std::string& country);
    static SavedSearchRequest request(const SavedSearch& search);

private:
    /// What a screen reader hears for a row: the title, then the detail and when it was last used, as shown.
    QString spokenText(const QModelIndex& index) const;

    struct Row
    {
        Kind kind;
        QString title;
        std::size_t index = 0;
    };

    std::vector<Row> m_rows;
    std::vector<SearchPreset> m_presets;
    std::vector<SavedSearch> m_searches;
    std::function<Date()> m_now = [] {
        return Date::now();
    };
};

} // namespace korvane
