// A call of SQLite through the settings store's header, for the check that
// a result code dropped there does not compile (SqliteResultDropped.cmake):
// the file compiles as it stands and fails with DROP_RESULT defined.
#include "Types/Platform/internal/RegistryDatabase.h"

int StepOnce(sqlite3_stmt* stmt) {
#ifdef DROP_RESULT
  sqlite3_step(stmt);
  return SQLITE_OK;
#else
  return sqlite3_step(stmt);
#endif
}
