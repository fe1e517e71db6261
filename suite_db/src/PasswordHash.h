#pragma once

#include <cstddef>
#include <string>

namespace suite_db {

// A login or role password as the server keeps it: Argon2id through libsodium's crypto_pwhash_str,
// whose text holds the salt and the cost. Rows written by earlier versions (a hex salt, a count of
// SHA-256 rounds and a hex digest) still verify, so an existing stand-in database keeps its logins.
struct PasswordHash {
    std::string salt;   // rows of earlier versions only (hex); empty for Argon2id
    int iterations = 0; // rows of earlier versions only; 0 for Argon2id
    std::string hash;   // "$argon2id$..." or, in rows of earlier versions, a hex digest

    // Longer passwords are refused (ORA-00972) before any hashing, so that a huge one cannot stall
    // the server.
    static constexpr std::size_t maxPasswordBytes = 128;

    static PasswordHash make(const std::string& secret);
    // Compares in time independent of where the texts differ, so that timing tells nothing.
    bool matches(const std::string& secret) const;
};

} // namespace suite_db
