#pragma once

#include "app/SavedSearchRequest.h"

#include <QDialog>
#include <optional>

class QLineEdit;

namespace korvane {

class StoreWorker;
struct SavedSearch;

/// The prompt that keeps the search page's current search under a name: a name field, Save and
/// Cancel, and a line on what is kept.
class SaveSearchPrompt : public QDialog
{
    Q_OBJECT

public:
    /// `proposedName` fills the field.
    SaveSearchPrompt(const QString& proposedName, QWidget* parent = nullptr);

    QLineEdit* nameField() const { return m_name; }

    /// The record Save keeps for this search, or none when the query is empty after trimming. The
    /// name loses white space and line breaks at both ends and falls back on the trimmed query; the
    /// query loses spaces and tabs only.
    static std::optional<SavedSearch> record(const QString& name, const SavedSearchRequest& search);

    /// Inserts the record and saves, on the store's worker; a failing save is dropped.
    static void save(StoreWorker& worker, SavedSearch record);

private:
    QLineEdit* m_name;
};

} // namespace korvane
