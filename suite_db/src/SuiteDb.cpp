/*
 * Gives the suite's database side its entry points. One hands the stored functions and the login
 * and role checks to the engine as a module; the writing ones open the file at a path and pass its
 * handle to the overload that does the work, between begin and commit.
 */
#include "suite_db/SuiteDb.h"

#include "Database.h"
#include "Logins.h"
#include "Sql.h"
#include "StoredCode.h"

#include "engine/ServerModule.h"

#include <mutex>

namespace suite_db {

void install() {
    static std::once_flag once;
    // A repeated call does nothing, so callers need not agree on who installs first.
    std::call_once(once, [] {
        engine::ServerModule module;
        module.name = "suite_db";
        module.registerFunctions = registerStoredCode;
        module.checkLogin = checkLogin;
        module.checkRole = checkRole;
        engine::registerServerModule(std::move(module));
    });
}

void createSchema(const std::string& path) {
    Database db(path, true);
    // The journal mode is a property of the file and cannot change inside a transaction.
    execScript(db.handle(), "PRAGMA journal_mode = WAL");
    db.begin();
    createSchema(db.handle());
    db.commit();
}

void createLogin(const std::string& path, const std::string& user, const std::string& password,
                 const std::vector<int>& companies) {
    Database db(path);
    db.begin();
    createLogin(db.handle(), user, password, companies);
    db.commit();
}

void setRolePassword(const std::string& path, const std::string& password) {
    Database db(path);
    db.begin();
    setRolePassword(db.handle(), applicationRole, password);
    db.commit();
}

std::string serverDate() {
    // The first ten characters of an ISO timestamp are its YYYY-MM-DD date.
    return serverTodayIso().substr(0, 10);
}

} // namespace suite_db
