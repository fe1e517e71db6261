// Stored code of a pretend server, registered for the whole test program: logins, the role password,
// and a few package functions of each shape the adapter maps.
#include <engine/Error.h>
#include <engine/ServerModule.h>
#include <engine/StoredFunction.h>

#include <algorithm>
#include <cctype>
#include <map>

namespace {
// The company each session has chosen, keyed by its handle. As a local static it is built on first
// use, so it does not depend on the order in which globals are initialised.
std::map<sqlite3*, engine::Value>& currentCompany() {
    static std::map<sqlite3*, engine::Value> companies;
    return companies;
}

std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// Adds the functions to one session's handle; the number after each name is its argument count.
void registerFunctions(sqlite3* db) {
    using engine::Value;
    using Arguments = const std::vector<Value>&;
    // Grants companies from 2 upwards: 2 gives 1, 1 gives 0.
    engine::registerStoredFunction(db, "ORVAN__PERMISSAO_EMPRESA", 1,
                                   [](sqlite3*, Arguments a) { return Value(a[0].number() >= 2 ? 1 : 0); });
    engine::registerStoredFunction(db, "ORVAN__PKG_ORVAN__SET_EMPRESA", 1, [](sqlite3* session, Arguments a) {
        currentCompany()[session] = a[0];
        return Value();
    });
    // A session that has set no company gets a default Value, which the lookup also stores.
    engine::registerStoredFunction(db, "ORVAN__PKG_ORVAN__GET_EMPRESA", 0,
                                   [](sqlite3* session, Arguments) { return currentCompany()[session]; });
    engine::registerStoredFunction(db, "ORVAN__SET_NLS_PARAMETERS", 0, [](sqlite3* session, Arguments) {
        engine::setSessionNls(session, "DD/MM/YYYY", ",.", "BRAZILIAN PORTUGUESE");
        return Value();
    });
    engine::registerStoredFunction(db, "ORVAN_PEC__PKG_TESTE__DOBRO", 1,
                                   [](sqlite3*, Arguments a) { return Value(a[0].number() * 2); });
    // The return type is spelled out because a body that only throws would be deduced as void.
    engine::registerStoredFunction(db, "ORVAN__PKG_ERRO__FALHA", 1, [](sqlite3*, Arguments a) -> Value {
        throw engine::Error(20001, a[0].text());
    });
}

// Initialising this constant registers the module, so no test has to call anything.
const bool registered = [] {
    engine::registerServerModule({"test", registerFunctions,
                                  [](sqlite3*, const std::string& user, const std::string& password) {
                                      // The user's case is ignored, the password's is not.
                                      return upper(user) == "TESTER" && password == "secret";
                                  },
                                  [](sqlite3*, const std::string& role, const std::string& password) {
                                      // Role and password must both match exactly.
                                      return role == "ORVAN_USER" && password == "R0LEPASS";
                                  }});
    return true;
}();
} // namespace
