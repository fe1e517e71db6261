#pragma once

#include "engine/Export.h"

#include <stdexcept>
#include <string>

namespace engine {

// A database error as Oracle reports it: a code and a text, and what() reads "ORA-00001: ...".
// Errors of the engine itself (a closed connection, a foreign handle, text the adapter cannot
// translate) use the codes below so that callers can tell them apart.
class ENGINE_EXPORT Error : public std::runtime_error {
public:
    Error(int code, const std::string& text);

    int code() const { return m_code; }                // 1 for ORA-00001 ...
    const std::string& text() const { return m_text; } // without the "ORA-nnnnn: " prefix

    // Codes the engine raises itself.
    static constexpr int UniqueConstraint = 1;          // ORA-00001
    static constexpr int InvalidIdentifier = 904;       // ORA-00904
    static constexpr int NotConnected = 3114;           // ORA-03114: not connected to ORACLE
    static constexpr int ConnectionLost = 3113;         // ORA-03113: end-of-file on communication channel
    static constexpr int InvalidLogin = 1017;           // ORA-01017: invalid username/password; logon denied
    static constexpr int RoleNotGranted = 1979;         // ORA-01979: missing or invalid password for role
    static constexpr int ResourceBusy = 54;             // ORA-00054: resource busy (lock held too long)
    static constexpr int CannotInsertNull = 1400;       // ORA-01400
    static constexpr int IntegrityParentMissing = 2291; // ORA-02291
    static constexpr int IntegrityChildFound = 2292;    // ORA-02292
    static constexpr int UnsupportedSyntax = 900; // ORA-00900: invalid SQL statement (names the construct)
    static constexpr int NotAllVariablesBound = 1008;  // ORA-01008
    static constexpr int ForeignHandle = 20999;        // handle not owned by this engine session
    static constexpr int Generic = 20000;              // ORA-20000 user-defined error of stored code
    static constexpr int TableNotFound = 942;          // ORA-00942: table or view does not exist
    static constexpr int CheckConstraint = 2290;       // ORA-02290
    static constexpr int SequenceNotFound = 2289;      // ORA-02289: sequence does not exist
    static constexpr int SequenceNotYetDefined = 8002; // ORA-08002: CURRVAL before NEXTVAL in this session
    static constexpr int InvalidCharacter = 911;       // ORA-00911: two statements in one text
    static constexpr int UnresolvedAlias = 12154;      // ORA-12154: the alias names no database
    static constexpr int Internal = 600;               // ORA-00600: a failure with no Oracle equivalent
    static constexpr int CannotExtendTable = 1653;     // ORA-01653: no space left to write
    static constexpr int ReadOnlyDatabase = 16000;     // ORA-16000: open for read-only access
    static constexpr int Configuration = 20998;        // the settings file cannot be used

private:
    int m_code;
    std::string m_text;
};

} // namespace engine
