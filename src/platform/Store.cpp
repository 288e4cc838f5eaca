#include "platform/Store.h"

#include "platform/AppPaths.h"
#include "platform/SqliteConnection.h"
#include "platform/StoreError.h"
#include "platform/StoreState.h"

#include <set>
#include <system_error>

namespace korvane {

namespace {

std::string columnType(AttributeKind kind)
{
    switch (kind) {
    case AttributeKind::integer:
    case AttributeKind::boolean:
    case AttributeKind::toOne:
        return "INTEGER";
    case AttributeKind::real:
    case AttributeKind::date:
        return "REAL";
    case AttributeKind::text:
    case AttributeKind::stringList:
        return "TEXT";
    case AttributeKind::integerList:
        return "BLOB";
    }
    return "BLOB";
}

std::string columnList(const EntityInfo& entity, const std::string& prefix, const std::string& suffix)
{
    std::string list;
    for (const auto& attribute : entity.attributes) {
        list += (list.empty() ? "" : ", ") + prefix + attribute.column + suffix;
    }
    return list;
}

detail::TableStatements statementsFor(const EntityInfo& entity)
{
    std::string placeholders = "?";
    for (std::size_t i = 0; i < entity.attributes.size(); ++i) {
        placeholders += ", ?";
    }
    return {
        "SELECT Z_PK, " + columnList(entity, "", "") + " FROM " + entity.table,
        "INSERT INTO " + entity.table + " (Z_PK, " + columnList(entity, "", "") + ") VALUES (" + placeholders + ")",
        "UPDATE " + entity.table + " SET " + columnList(entity, "", " = ?") + " WHERE Z_PK = ?",
        "DELETE FROM " + entity.table + " WHERE Z_PK = ?",
    };
}

std::set<std::string> existingColumns(SqliteConnection& connection, const std::string& table)
{
    SqliteStatement statement = connection.prepare("SELECT name FROM pragma_table_info(?)");
    statement.bind(1, std::string_view(table));
    std::set<std::string> columns;
    while (statement.step()) {
        columns.insert(std::string(statement.columnText(0)));
    }
    return columns;
}

std::string indexColumns(const EntityInfo& entity, const std::vector<std::string>& names)
{
    std::string list;
    for (const auto& name : names) {
        const AttributeInfo* attribute = entity.attribute(name);
        if (!attribute) {
            throw StoreError("The model " + entity.name + " indexes an unknown attribute " + name);
        }
        list += (list.empty() ? "" : ", ") + attribute->column;
    }
    return list;
}

std::string uniqueIndexName(const EntityInfo& entity, const std::string& column)
{
    return "Z_" + entity.table + "_UNIQUE_" + column;
}

std::string indexName(const EntityInfo& entity, std::size_t position)
{
    return "Z_" + entity.table + "_BY_" + std::to_string(position + 1);
}

bool hasIndex(SqliteConnection& connection, const std::string& name)
{
    SqliteStatement statement = connection.prepare("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?");
    statement.bind(1, std::string_view(name));
    return statement.step();
}

bool hasTableAndIndexes(SqliteConnection& connection, const EntityInfo& entity)
{
    const std::set<std::string> columns = existingColumns(connection, entity.table);
    for (const auto& attribute : entity.attributes) {
        if (!columns.contains(attribute.column)) {
            return false;
        }
    }
    for (const auto& name : entity.unique) {
        if (!hasIndex(connection, uniqueIndexName(entity, indexColumns(entity, {name})))) {
            return false;
        }
    }
    for (std::size_t i = 0; i < entity.indexes.size(); ++i) {
        if (!hasIndex(connection, indexName(entity, i))) {
            return false;
        }
    }
    return true;
}

/// Whether every table, column and index of the models is there: reads only, so another
/// connection's write does not hold up a start.
bool layoutIsCurrent(SqliteConnection& connection, const std::vector<const EntityInfo*>& entities)
{
    if (existingColumns(connection, detail::kKeysTable).empty()) {
        return false;
    }
    for (const EntityInfo* entity : entities) {
        if (!hasTableAndIndexes(connection, *entity)) {
            return false;
        }
    }
    return true;
}

std::string createSql(const EntityInfo& entity)
{
    std::string columns;
    for (const auto& attribute : entity.attributes) {
        columns += ", " + attribute.column + " " + columnType(attribute.kind);
    }
    return "CREATE TABLE IF NOT EXISTS " + entity.table + " (Z_PK INTEGER PRIMARY KEY" + columns + ")";
}

/// Creates the table when missing. An existing table gains the optional columns it lacks, which a store
/// of before they were kept reads as absent; any other column must be there.
void createTable(SqliteConnection& connection, const EntityInfo& entity)
{
    connection.execute(createSql(entity));
    std::set<std::string> columns = existingColumns(connection, entity.table);
    for (const auto& attribute : entity.attributes) {
        if (columns.contains(attribute.column)) {
            continue;
        }
        if (!attribute.optional) {
            throw StoreError("The store's table " + entity.table + " has no column " + attribute.column);
        }
        // Table and column names come from the models, never from outside.
        connection.execute("ALTER TABLE " + entity.table + " ADD COLUMN " + attribute.column + " " +
                           columnType(attribute.kind));
    }
    for (const auto& name : entity.unique) {
        std::string column = indexColumns(entity, {name});
        connection.execute("CREATE UNIQUE INDEX IF NOT EXISTS " + uniqueIndexName(entity, column) + " ON " +
                           entity.table + " (" + column + ")");
    }
    for (std::size_t i = 0; i < entity.indexes.size(); ++i) {
        connection.execute("CREATE INDEX IF NOT EXISTS " + indexName(entity, i) + " ON " + entity.table + " (" +
                           indexColumns(entity, entity.indexes[i]) + ")");
    }
}

void createSchema(SqliteConnection& connection, const std::vector<const EntityInfo*>& entities)
{
    connection.execute("BEGIN IMMEDIATE");
    try {
        connection.execute(std::string("CREATE TABLE IF NOT EXISTS ") + detail::kKeysTable +
                           " (Z_TABLE TEXT PRIMARY KEY, Z_MAX INTEGER NOT NULL)");
        for (const EntityInfo* entity : entities) {
            createTable(connection, *entity);
        }
        connection.execute("COMMIT");
    } catch (...) {
        connection.execute("ROLLBACK");
        throw;
    }
}

void useWriteAheadLog(SqliteConnection& connection, const std::filesystem::path& file)
{
    SqliteStatement statement = connection.prepare("PRAGMA journal_mode = WAL");
    std::string mode = statement.step() ? std::string(statement.columnText(0)) : std::string();
    if (mode != "wal") {
        throw StoreError("Could not switch the store at " + file.string() + " to write-ahead logging");
    }
}

} // namespace

Store::Store(std::shared_ptr<detail::StoreState> state)
    : m_state(std::move(state))
    , m_mainContext(std::make_unique<ModelContext>(*this))
{}

Store::Store(Store&&) noexcept = default;
Store& Store::operator=(Store&&) noexcept = default;
Store::~Store() = default;

Store Store::open()
{
    return open(AppPaths::storeFile());
}

Store Store::open(const std::filesystem::path& file)
{
    return open(file, persistedModels());
}

Store Store::open(const std::filesystem::path& file, std::vector<const EntityInfo*> models)
{
    const std::error_code error = AppPaths::createPrivateFolders(file.parent_path());
    if (error) {
        throw StoreError("Could not create the folder of the store at " + file.parent_path().string() + ": " +
                         error.message());
    }
    auto state = std::make_shared<detail::StoreState>();
    state->file = file;
    state->entities = std::move(models);
    for (const EntityInfo* entity : state->entities) {
        state->statements.push_back(statementsFor(*entity));
    }
    try {
        SqliteConnection connection(file, SqliteConnection::Mode::readWrite);
        useWriteAheadLog(connection, file);
        // The schema work takes the write lock, waiting for it as a write does; a store already
        // laid out as the models are needs none.
        if (!layoutIsCurrent(connection, state->entities)) {
            createSchema(connection, state->entities);
        }
    } catch (const StoreError& failure) {
        throw StoreError("Could not open the store at " + file.string() + ": " + failure.what());
    }
    return Store(std::move(state));
}

const std::filesystem::path& Store::file() const
{
    return m_state->file;
}

void Store::setBusyTimeout(std::chrono::milliseconds timeout)
{
    m_state->busyTimeout = timeout;
}

void Store::abandonWaits() const
{
    m_state->busyWaits.abandon();
}

std::unique_ptr<ModelContext> Store::newContext() const
{
    return std::make_unique<ModelContext>(*this);
}

int Store::addSaveObserver(SaveObserver observer) const
{
    std::lock_guard lock(m_state->mutex);
    int token = ++m_state->nextToken;
    m_state->observers.emplace(token, std::move(observer));
    return token;
}

void Store::removeSaveObserver(int token) const
{
    std::lock_guard lock(m_state->mutex);
    m_state->observers.erase(token);
}

} // namespace korvane
