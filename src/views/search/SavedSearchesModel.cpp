/*
 * Flattens two lists, the visible presets and the saved searches, into one run of rows for a list
 * view. setContent() builds the rows, and each preset or saved row carries an index into its own
 * vector, which data(), preset() and savedSearch() follow back to the record. The rows and both
 * vectors therefore have to change together. The static helpers read and write the comma-joined
 * list of hidden ids and turn either kind of record into a search request.
 */
#include "views/search/SavedSearchesModel.h"

#include "app/ShownText.h"
#include "components/Formatters.h"

#include <QStringList>
#include <numeric>

namespace korvane {

SavedSearchesModel::SavedSearchesModel(QObject* parent)
    : QAbstractListModel(parent)
{
    // Fills the rows at once, so that the model has its headers before any content arrives. From
    // here on there are at least three rows: restore link, header and note in the shortest case.
    setContent({}, {});
}

void SavedSearchesModel::setContent(const std::string& hiddenPresets, std::vector<SavedSearch> searches)
{
    // A reset makes attached views drop their current index, and pointers handed out by preset()
    // and savedSearch() do not outlive it.
    beginResetModel();
    m_presets = visiblePresets(hiddenPresets);
    m_searches = std::move(searches);
    m_rows.clear();
    if (!m_presets.empty()) {
        m_rows.push_back({Kind::header, tr("Suggested")});
        for (std::size_t i = 0; i < m_presets.size(); ++i) {
            // The index counts within the visible presets, not the full table: if the table's
            // first preset is hidden, its second has index 0 here.
            m_rows.push_back({Kind::preset, QString::fromStdString(m_presets[i].name), i});
        }
    } else {
        m_rows.push_back({Kind::restore, tr("Restore Hidden Suggestions")});
    }
    m_rows.push_back({Kind::header, tr("Your Searches")});
    if (m_searches.empty()) {
        m_rows.push_back({Kind::note, tr("Run a search, set the filters you want, then press the bookmark button in "
                                         "the Search toolbar to keep it.")});
    }
    for (std::size_t i = 0; i < m_searches.size(); ++i) {
        m_rows.push_back({Kind::saved, ShownText::lineFrom(m_searches[i].name), i});
    }
    endResetModel();
}

int SavedSearchesModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat, so a row, given as a parent, has no children.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

Qt::ItemFlags SavedSearchesModel::flags(const QModelIndex& index) const
{
    // Refuses an index that is invalid, out of range or from another model, which is what lets the
    // unchecked lookup in m_rows below stand.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return Qt::NoItemFlags;
    }
    const Kind shown = m_rows[static_cast<std::size_t>(index.row())].kind;
    // The restore link keeps its item flags, since it has to take clicks and the keyboard.
    return shown == Kind::header || shown == Kind::note ? Qt::NoItemFlags : QAbstractListModel::flags(index);
}

QVariant SavedSearchesModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const Row& row = m_rows[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return row.title;
    case Qt::AccessibleTextRole:
        // spokenText() calls back into data() for the other roles, so it must not ask for this
        // one.
        return spokenText(index);
    case KindRole:
        return static_cast<int>(row.kind);
    case Qt::ToolTipRole:
        if (row.kind == Kind::preset) {
            return tr("Search with these filters: %1")
                .arg(QString::fromStdString(m_presets[row.index].detail).toLower());
        }
        return {};
    case DetailRole:
        if (row.kind == Kind::preset) {
            return QString::fromStdString(m_presets[row.index].detail);
        }
        if (row.kind == Kind::saved) {
            const SavedSearch& search = m_searches[row.index];
            // Both values go in with one arg() call: a query that itself contains "%2" is then
            // shown as typed and not filled in.
            return tr("“%1” · %2").arg(ShownText::from(search.query), QString::fromStdString(search.summary()));
        }
        return {};
    case SymbolRole:
        if (row.kind == Kind::preset) {
            return QString::fromStdString(m_presets[row.index].symbolName);
        }
        return row.kind == Kind::saved ? QStringLiteral("magnifyingglass.circle.fill") : QString();
    case LastUsedRole:
        if (row.kind == Kind::saved && m_searches[row.index].lastUsedAt) {
            // Worked out afresh on each call against the model's clock, so the wording ages
            // without a change to the rows.
            return Formatters::namedRelativeTime(*m_searches[row.index].lastUsedAt, m_now());
        }
        return QString();
    default:
        return {};
    }
}

QString SavedSearchesModel::spokenText(const QModelIndex& index) const
{
    QStringList parts{data(index, Qt::DisplayRole).toString()};
    // Empty parts are left out, so no double comma arises: title "A", detail "q · s" and no last
    // use give "A, q, s".
    for (const int role : {int(DetailRole), int(LastUsedRole)}) {
        // The dots that part what a line shows are heard as pauses.
        const QString shown = data(index, role).toString().replace(QStringLiteral(" \u00B7 "), QStringLiteral(", "));
        if (!shown.isEmpty()) {
            parts << shown;
        }
    }
    return parts.join(QStringLiteral(", "));
}

SavedSearchesModel::Kind SavedSearchesModel::kind(int row) const
{
    return m_rows.at(static_cast<std::size_t>(row)).kind;
}

const SearchPreset* SavedSearchesModel::preset(int row) const
{
    const Row& entry = m_rows.at(static_cast<std::size_t>(row));
    return entry.kind == Kind::preset ? &m_presets[entry.index] : nullptr;
}

const SavedSearch* SavedSearchesModel::savedSearch(int row) const
{
    const Row& entry = m_rows.at(static_cast<std::size_t>(row));
    return entry.kind == Kind::saved ? &m_searches[entry.index] : nullptr;
}

QString SavedSearchesModel::subtitle() const
{
    // The count of suggestions is the table's, hidden ones included.
    const QString suggested = tr("%1 suggested").arg(SearchPreset::all().size());
    if (m_searches.empty()) {
        return suggested;
    }
    return tr("%1 saved · %2").arg(QString::number(m_searches.size()), suggested);
}

std::set<std::string> SavedSearchesModel::hiddenIds(const std::string& hiddenPresets)
{
    std::set<std::string> ids;
    std::size_t start = 0;
    // For "a,,b" the pieces start at 0, 2 and 3: "a" is kept, the empty one skipped, "b" kept, and
    // start becomes 5, past the size of 4, which ends the loop.
    while (start <= hiddenPresets.size()) {
        const std::size_t end = std::min(hiddenPresets.find(',', start), hiddenPresets.size());
        if (end > start) {
            ids.insert(hiddenPresets.substr(start, end - start));
        }
        start = end + 1;
    }
    return ids;
}

std::vector<SearchPreset> SavedSearchesModel::visiblePresets(const std::string& hiddenPresets)
{
    const auto hidden = hiddenIds(hiddenPresets);
    std::vector<SearchPreset> visible;
    for (const SearchPreset& preset : SearchPreset::all()) {
        if (!hidden.contains(preset.id)) {
            visible.push_back(preset);
        }
    }
    return visible;
}

std::string SavedSearchesModel::hiding(const std::string& hiddenPresets, const std::string& id)
{
    // The set sorts and removes repeats: "b,a,b" with "c" added gives "a,b,c". An id must hold no
    // comma, or hiddenIds() would read it back as two.
    auto ids = hiddenIds(hiddenPresets);
    ids.insert(id);
    std::string joined;
    for (const std::string& each : ids) {
        joined += (joined.empty() ? "" : ",") + each;
    }
    return joined;
}

SavedSearchRequest SavedSearchesModel::request(const SearchPreset& preset, Platform platform,
                                               const std::string& country)
{
    return {"", platform, country, preset.sort, preset.filters};
}

SavedSearchRequest SavedSearchesModel::request(const SavedSearch& search)
{
    // A saved search brings its own platform and storefront, so the current ones play no part.
    return {search.query, search.platform(), search.country, search.sort(), search.filters()};
}

} // namespace korvane
