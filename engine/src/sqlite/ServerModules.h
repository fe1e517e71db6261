#pragma once

#include "engine/ServerModule.h"
#include "engine/Value.h"

#include <string>
#include <vector>

namespace engine {

// A copy, so that a module registered while a connection opens cannot disturb the walk.
std::vector<ServerModule> registeredServerModules();

// The server clock: the machine's local time plus the offset, whole seconds.
DateTime serverNow();

// The login each open database belongs to, for sessionUser().
void rememberSessionUser(sqlite3* db, const std::string& user);
void forgetSessionUser(sqlite3* db);

} // namespace engine
