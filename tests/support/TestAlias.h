#pragma once

#include <cstdlib>
#include <stdexcept>
#include <string>

// The alias value tests reach a stand-in database file by: the file itself, or, when ctest runs the
// test with ORVAN_TEST_DRIVER=odbc, the same file through unixODBC, Debian's SQLite ODBC driver and
// the stand-in's server extension.
inline std::string testAliasValue(const std::string& path) {
    const char* driver = std::getenv("ORVAN_TEST_DRIVER");
    if (!driver || std::string(driver) != "odbc")
        return path;
    const char* odbcDriver = std::getenv("ORVAN_TEST_ODBC_DRIVER");
    const char* extension = std::getenv("ORVAN_TEST_SERVER_EXTENSION");
    if (!odbcDriver || !extension)
        throw std::runtime_error(
            "ORVAN_TEST_ODBC_DRIVER and ORVAN_TEST_SERVER_EXTENSION are not set: run the "
            "test through ctest");
    // NoCreat: a wrong path is refused rather than made into an empty database, as on the embedded path.
    return std::string("odbc:sqlite:DRIVER=") + odbcDriver + ";Database=" + path + ";LoadExt=" + extension +
           ";NoCreat=1;";
}
