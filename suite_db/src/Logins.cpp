/*
 * Creates the suite's logins and checks login and role passwords against the rows kept in the
 * database. Writers store a PasswordHash, never the password itself, and the two checks read one
 * back through storedHash and ask it to match. User and role names pass through upperAscii on both
 * the writing and the checking side, so lookups do not depend on the case of ASCII letters. The
 * application role reaches a user whichever is made first, the login or the role.
 */
#include "Logins.h"

#include "PasswordHash.h"
#include "Sql.h"

#include "engine/Error.h"
#include "engine/ServerModule.h"

#include <sqlite3.h>

#include <optional>

namespace suite_db {

namespace {

// The query must yield salt, iterations and hash in that order, because the columns are read by
// position. keys[0] is bound to ?1, keys[1] to ?2. No matching row gives nullopt, which both
// checks turn into false.
std::optional<PasswordHash> storedHash(sqlite3* db, const std::string& sql,
                                       const std::vector<std::string>& keys) {
    try {
        Statement read(db, sql);
        for (size_t i = 0; i < keys.size(); ++i)
            read.bind(static_cast<int>(i + 1), keys[i]);
        if (!read.step())
            return std::nullopt;
        return PasswordHash{read.text(0), static_cast<int>(read.integer(1)), read.text(2)};
    } catch (const engine::Error&) {
        return std::nullopt; // no login tables: nobody may log in
    }
}

} // namespace

// Changes only a to z, whatever the locale; the bytes of accented UTF-8 letters pass through, so
// "joão" becomes "JOãO".
std::string upperAscii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

void createLogin(sqlite3* db, const std::string& user, const std::string& password,
                 const std::vector<int>& companies) {
    if (user.empty() || password.empty())
        throw engine::Error(engine::Error::InvalidLogin, "a login needs a user name and a password");
    const std::string name = upperAscii(user);
    const PasswordHash hash = PasswordHash::make(password);
    // For a user that already exists this replaces the password and sets ATIVO back to 1, but
    // leaves NOME as it was. A new row gets the user name as its NOME, since ?1 fills both
    // columns.
    Statement save(db,
                   "INSERT INTO ORVAN__USUARIO (USUARIO, NOME, SAL, ITERACOES, HASH_SENHA, ATIVO) "
                   "VALUES (?1, ?1, ?2, ?3, ?4, 1) ON CONFLICT (USUARIO) DO UPDATE SET "
                   "SAL = excluded.SAL, ITERACOES = excluded.ITERACOES, HASH_SENHA = excluded.HASH_SENHA, "
                   "ATIVO = 1");
    save.bind(1, name).bind(2, hash.salt).bind(3, hash.iterations).bind(4, hash.hash).run();
    // Selecting from ORVAN__ROLE makes this insert nothing while the role is still undefined;
    // setRolePassword then grants it later.
    Statement grant(db, "INSERT OR IGNORE INTO ORVAN__USUARIO_ROLE (USUARIO, ROLE) "
                        "SELECT ?1, ROLE FROM ORVAN__ROLE WHERE ROLE = ?2");
    grant.bind(1, name).bind(2, std::string(applicationRole)).run();
    // Companies are only added: those granted earlier and absent from the list stay granted.
    for (int company : companies)
        grantCompany(db, name, company);
}

void grantCompany(sqlite3* db, const std::string& user, int company) {
    Statement grant(db,
                    "INSERT OR IGNORE INTO ORVAN__USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES (?1, ?2)");
    grant.bind(1, upperAscii(user)).bind(2, company).run();
}

void setRolePassword(sqlite3* db, const std::string& role, const std::string& password) {
    if (password.empty())
        throw engine::Error(engine::Error::RoleNotGranted, "a role needs a password");
    const std::string name = upperAscii(role);
    const PasswordHash hash = PasswordHash::make(password);
    Statement save(db, "INSERT INTO ORVAN__ROLE (ROLE, SAL, ITERACOES, HASH_SENHA) VALUES (?1, ?2, ?3, ?4) "
                       "ON CONFLICT (ROLE) DO UPDATE SET SAL = excluded.SAL, ITERACOES = excluded.ITERACOES, "
                       "HASH_SENHA = excluded.HASH_SENHA");
    save.bind(1, name).bind(2, hash.salt).bind(3, hash.iterations).bind(4, hash.hash).run();
    // Logins made before the role existed get it now, as the suite grants it to every user.
    Statement grant(
        db,
        "INSERT OR IGNORE INTO ORVAN__USUARIO_ROLE (USUARIO, ROLE) SELECT USUARIO, ?1 FROM ORVAN__USUARIO");
    grant.bind(1, name).run();
}

bool checkLogin(sqlite3* db, const std::string& user, const std::string& password) {
    const auto hash = storedHash(db,
                                 "SELECT SAL, ITERACOES, HASH_SENHA FROM ORVAN__USUARIO "
                                 "WHERE USUARIO = ?1 AND ATIVO = 1",
                                 {upperAscii(user)});
    // An unknown user and one whose ATIVO is not 1 look the same here, as neither yields a row.
    return hash && hash->matches(password);
}

bool checkRole(sqlite3* db, const std::string& role, const std::string& password) {
    // As on the server, a role works only for a user it was granted to.
    const auto hash = storedHash(db,
                                 "SELECT R.SAL, R.ITERACOES, R.HASH_SENHA FROM ORVAN__ROLE R "
                                 "JOIN ORVAN__USUARIO_ROLE UR ON UR.ROLE = R.ROLE "
                                 "WHERE R.ROLE = ?1 AND UR.USUARIO = ?2",
                                 {upperAscii(role), upperAscii(engine::sessionUser(db))});
    return hash && hash->matches(password);
}

} // namespace suite_db
