// The stand-in's server side as a loadable SQLite extension: any SQLite client that loads it (the
// ODBC driver through its LoadExt option, the sqlite3 shell's .load) gets the engine's SQL functions
// and the suite's stored code, the same as the embedded driver registers on its own connections.
// It calls SQLite directly rather than through the extension routine table, so the client must use
// the system's shared libsqlite3, as Debian's ODBC driver and shell do.

#include "suite_db/SuiteDb.h"

#include <engine/ServerSide.h>

#include <sqlite3.h>

#include <exception>

#if defined(_WIN32)
#define EXTENSION_ENTRY __declspec(dllexport)
#else
#define EXTENSION_ENTRY __attribute__((visibility("default")))
#endif

// The entry point SQLite derives from the file name liborvan_server.so.
extern "C" EXTENSION_ENTRY int sqlite3_orvanserver_init(sqlite3* db, char** error, const void* /*routines*/) {
    try {
        suite_db::install();
        engine::installServerSide(db);
        return SQLITE_OK;
    } catch (const std::exception& failure) {
        if (error)
            *error = sqlite3_mprintf("%s", failure.what());
        return SQLITE_ERROR;
    }
}
