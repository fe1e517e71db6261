/*
 * Makes a new folder with a small SQLite file in it and returns the file's path, throwing when
 * either cannot be made.
 */
#include "FuzzInput.h"

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

std::string scratchDatabase() {
    std::string folder = (std::filesystem::temp_directory_path() / "orvan-fuzz-XXXXXX").string();
    // mkdtemp writes over the six X's in place, so folder holds the real name from here on.
    if (!mkdtemp(folder.data()))
        throw std::runtime_error("cannot create a temporary folder");
    const std::string path = folder + "/fuzz.db";
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    const int rc = sqlite3_exec(db,
                                "CREATE TABLE ORACLE_SEQUENCES (SEQUENCE_NAME TEXT PRIMARY KEY, "
                                "LAST_NUMBER INTEGER NOT NULL, INCREMENT_BY INTEGER NOT NULL DEFAULT 1)",
                                nullptr, nullptr, nullptr);
    // Closed before rc is looked at, so that the handle is released on failure too.
    sqlite3_close(db);
    if (rc != SQLITE_OK)
        throw std::runtime_error("cannot create the scratch database");
    return path;
}
