#pragma once

#include <engine/Connection.h>

#include <string>
#include <utility>
#include <vector>

namespace host {

// What the host knows about its own login and the parameters it hands to the plug-in.
struct SessionOptions {
    std::string alias;
    std::string user;
    std::string password;
    std::string rolePassword;
    int company = 1;
    int language = 1;
};

// Opens the host's own connection and sets its session up the way the suite's hosts do (role,
// language settings, company), since an adopted connection does not run the plug-in's own set-up.
engine::Connection openSession(const SessionOptions& options);

// The session rows the plug-in reads and deletes in DBSync, in their order. The password is not
// among them: the plug-in works on the adopted connection and needs no login of its own.
std::vector<std::pair<std::string, std::string>> sessionParameters(const SessionOptions& options);
void writeSessionRows(const engine::Connection& connection,
                      const std::vector<std::pair<std::string, std::string>>& parameters);

} // namespace host
