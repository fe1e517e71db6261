#pragma once

#include <string>

namespace engine {

// "SET ROLE <role> IDENTIFIED BY <password>" as the session checks it; "SET ROLE NONE" and
// "SET ROLE ALL" ask for nothing to be checked. Throws Error(UnsupportedSyntax) for any other form.
struct RoleRequest {
    std::string role; // upper-case
    std::string password;
    bool needsCheck = true;

    static RoleRequest parse(const std::string& sql);
};

} // namespace engine
