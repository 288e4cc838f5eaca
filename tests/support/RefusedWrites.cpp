/*
 * Makes writes to one table fail by putting triggers into the database file itself, which is why
 * connections opened elsewhere meet them too. Both functions open a connection of their own and
 * build the same trigger names, so one can drop what the other created.
 */
#include "support/RefusedWrites.h"

#include "platform/SqliteConnection.h"

#include <array>

namespace korvane::test {

namespace {

constexpr std::array<const char*, 3> kRefusedWriteEvents{"INSERT", "UPDATE", "DELETE"};

std::string refusalTrigger(const char* event, const std::string& table)
{
    return "refuse_" + std::string(event) + "_" + table;
}

} // namespace

void refuseWrites(const std::filesystem::path& storeFile, const std::string& table, Refusal refusal)
{
    SqliteConnection connection(storeFile, SqliteConnection::Mode::readWrite);
    const std::string raise = refusal == Refusal::statement ? "ABORT" : "ROLLBACK";
    for (const char* event : kRefusedWriteEvents) {
        // Refusing a table twice without allowWrites() between fails here, because the trigger
        // name is already taken.
        connection.execute("CREATE TRIGGER " + refusalTrigger(event, table) + " BEFORE " + event + " ON " + table +
                           " BEGIN SELECT RAISE(" + raise + ", '" + kRefusedWriteReason + "'); END");
    }
}

void allowWrites(const std::filesystem::path& storeFile, const std::string& table)
{
    SqliteConnection connection(storeFile, SqliteConnection::Mode::readWrite);
    for (const char* event : kRefusedWriteEvents) {
        // IF EXISTS lets this run on a table that was never refused.
        connection.execute("DROP TRIGGER IF EXISTS " + refusalTrigger(event, table));
    }
}

} // namespace korvane::test
