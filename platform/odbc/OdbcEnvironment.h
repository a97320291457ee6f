#pragma once
// The process-wide ODBC environment every connection is allocated in.
#include <sql.h>
#include <sqlext.h>

namespace kvodbc {

// The shared environment handle, allocated on first use (ODBC 3 behaviour) and kept for the
// life of the process. Safe to call from any thread. Returns SQL_NULL_HENV when the driver
// manager cannot allocate one.
SQLHENV GetEnvironment();

}  // namespace kvodbc
