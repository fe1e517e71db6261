/*
 * Owns one ODBC handle per object: the constructor allocates it, moves pass it on and leave null
 * behind, reset() frees it once, and diagnostics() reads the records the last call left on it.
 */
#include "odbc/OdbcHandle.h"

#include "engine/Error.h"

#include <utility>

namespace engine::odbc {

OdbcHandle::OdbcHandle(SQLSMALLINT type, SQLHANDLE parent)
    : m_type(type) {
    if (!succeeded(SQLAllocHandle(type, parent, &m_handle))) {
        m_handle = nullptr;
        throw Error(Error::Internal,
                    "internal error code, arguments: [the ODBC driver manager gave no handle]");
    }
}

OdbcHandle::OdbcHandle(OdbcHandle&& other) noexcept
    : m_type(other.m_type)
    , m_handle(std::exchange(other.m_handle, nullptr)) {}

OdbcHandle& OdbcHandle::operator=(OdbcHandle&& other) noexcept {
    if (this != &other) {
        // The old handle is freed while m_type still says what kind it is, because SQLFreeHandle
        // needs the matching type.
        reset();
        m_type = other.m_type;
        m_handle = std::exchange(other.m_handle, nullptr);
    }
    return *this;
}

OdbcHandle::~OdbcHandle() {
    reset();
}

void OdbcHandle::reset() {
    if (m_handle != nullptr)
        SQLFreeHandle(m_type, m_handle);
    m_handle = nullptr;
}

std::vector<Diagnostic> OdbcHandle::diagnostics() const {
    std::vector<Diagnostic> records;
    // Records are numbered from 1, and the first number without a record ends the loop. A message
    // longer than 1023 bytes is cut but still kept, since truncation is reported as
    // SQL_SUCCESS_WITH_INFO.
    for (SQLSMALLINT record = 1;; ++record) {
        SQLCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLCHAR message[1024] = {};
        SQLSMALLINT length = 0;
        const SQLRETURN rc = SQLGetDiagRec(m_type, m_handle, record, state, &native, message,
                                           static_cast<SQLSMALLINT>(sizeof message), &length);
        if (!succeeded(rc))
            break;
        records.push_back({reinterpret_cast<const char*>(state), static_cast<long>(native),
                           reinterpret_cast<const char*>(message)});
    }
    return records;
}

} // namespace engine::odbc
