#pragma once

#if defined(_WIN32)
#include <windows.h> // the system's ODBC headers take their types from it
#endif

#include <sql.h>
#include <sqlext.h>

#include <string>
#include <vector>

namespace engine::odbc {

// One diagnostic record of a failed ODBC call: the five-character SQLSTATE, the driver's native
// error number (the ORA code for Oracle's driver) and its message.
struct Diagnostic {
    std::string sqlState;
    long nativeError = 0;
    std::string message;
};

inline bool succeeded(SQLRETURN rc) {
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

// An ODBC handle (environment, connection or statement) freed when it goes.
class OdbcHandle {
public:
    OdbcHandle() = default;
    OdbcHandle(SQLSMALLINT type, SQLHANDLE parent); // throws Error(Internal) when the driver manager refuses
    OdbcHandle(const OdbcHandle&) = delete;
    OdbcHandle& operator=(const OdbcHandle&) = delete;
    OdbcHandle(OdbcHandle&& other) noexcept;
    OdbcHandle& operator=(OdbcHandle&& other) noexcept;
    ~OdbcHandle();

    SQLHANDLE get() const { return m_handle; }
    SQLSMALLINT type() const { return m_type; }
    std::vector<Diagnostic> diagnostics() const; // of the last call on this handle
    void reset();
    // Lets go of a handle that the driver manager has freed already (a statement of a closed connection).
    void forget() { m_handle = nullptr; }

private:
    SQLSMALLINT m_type = 0;
    SQLHANDLE m_handle = nullptr;
};

} // namespace engine::odbc
