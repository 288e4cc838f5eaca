#pragma once

#include "models/Date.h"
#include "models/PersistedModel.h"

#include <string>

namespace korvane {

/// The mark that an import was applied, with the stamp of what was imported.
struct ImportRecord
{
    RecordId id = RecordId::temporary();
    /// "bundled", "remote-" + storefront code, or "demo-sample-data".
    std::string key;
    Date stamp;
    Date importedAt;

    ImportRecord() = default;
    ImportRecord(std::string key, Date stamp, Date importedAt);

    bool operator==(const ImportRecord& other) const { return id == other.id; }

    static const ModelSchema<ImportRecord>& schema();
};

} // namespace korvane
