#pragma once

namespace koru42 {

class SqlConnection;

namespace schema {

inline constexpr int kSchemaVersion = 12;

// Opens the store for this version of the program: migrate(), then the query indexes. A store that
// cannot be written (read-only file, directory or medium) is used as it is when it needs no change and
// refused with a clear message when it does. Returns whether it can be written (also kept on the
// connection). Throws StoreError.
bool open(SqlConnection& connection);

// Brings the connection's database to the current schema: creates it when empty, upgrades older
// versions step by step, refuses newer ones. Runs in one transaction, so a failure leaves the file
// as it was. Throws StoreError.
void migrate(SqlConnection& connection);

// Single steps, exposed for tests that build old databases.
void createAll(SqlConnection& connection);
void upgrade(SqlConnection& connection, int from);
int userVersion(SqlConnection& connection);

// Indexes beyond the schema that the queries need to stay fast on large catalogs. Created with
// IF NOT EXISTS at every open; they change no table, query result or the schema version.
void ensureQueryIndexes(SqlConnection& connection);
// Every index on the entries table, the schema's own included: a bulk import drops them, inserts,
// and builds them once from sorted data, several times cheaper than updating them row by row (and
// deleting a replaced catalog's rows touches the table only). Inside the import's transaction, so a
// failure restores them.
void dropCatalogIndexes(SqlConnection& connection);
void createCatalogIndexes(SqlConnection& connection);

} // namespace schema
} // namespace koru42
