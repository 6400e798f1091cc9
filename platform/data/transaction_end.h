#pragma once
// What waits for the end of a connection's explicit transaction: rows written
// inside it are final only once it commits (a dataset applying inside a
// WriteGuard keeps its change log until then).
#include <functional>

class SqlConnection;

// Calls done once when the explicit transaction of the connection ends: true
// after Commit, false after Rollback or when the connection closes with it
// still open.
void AtTransactionEnd(SqlConnection& connection, std::function<void(bool committed)> done);
