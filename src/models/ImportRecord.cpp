#include "models/ImportRecord.h"

namespace korvane {

ImportRecord::ImportRecord(std::string key_, Date stamp_, Date importedAt_)
    : key(std::move(key_))
    , stamp(stamp_)
    , importedAt(importedAt_)
{}

const ModelSchema<ImportRecord>& ImportRecord::schema()
{
    using M = ImportRecord;
    static const ModelSchema<M> schema("ImportRecord",
                                       {
                                           {"key", &M::key},
                                           {"stamp", &M::stamp},
                                           {"importedAt", &M::importedAt},
                                       },
                                       {{"key"}});
    return schema;
}

} // namespace korvane
