#pragma once

#include <string>
#include <vector>

struct sqlite3;

namespace suite_db {

// The application role every login of the suite is granted.
inline constexpr const char* applicationRole = "ORVAN_USER";

void createLogin(sqlite3* db, const std::string& user, const std::string& password,
                 const std::vector<int>& companies);
void grantCompany(sqlite3* db, const std::string& user, int company);
void setRolePassword(sqlite3* db, const std::string& role, const std::string& password);

// The engine's login and SET ROLE checks. A database without the suite's login tables refuses
// every login: a stand-in server never lets an unknown user in.
bool checkLogin(sqlite3* db, const std::string& user, const std::string& password);
bool checkRole(sqlite3* db, const std::string& role, const std::string& password);

std::string upperAscii(std::string text);

} // namespace suite_db
