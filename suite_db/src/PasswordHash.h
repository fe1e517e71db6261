#pragma once

#include <string>

namespace suite_db {

// A salted, iterated SHA-256 of a secret, as the server keeps login and role passwords.
struct PasswordHash {
    std::string salt; // hex
    int iterations = 0;
    std::string hash; // hex

    static PasswordHash make(const std::string& secret);
    static std::string compute(const std::string& secret, const std::string& salt, int iterations);
    // Compares in time independent of where the texts differ, so that timing tells nothing.
    bool matches(const std::string& secret) const;
};

} // namespace suite_db
