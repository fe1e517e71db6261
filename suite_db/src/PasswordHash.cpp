/*
 * Hashes passwords with libsodium's Argon2id and verifies both that form and the older SHA-256
 * rows. The iterations field tells the two apart: make leaves it 0, and matches sends any other
 * value to legacyMatches. Both entry points check the length first and then make sure libsodium
 * has started.
 */
#include "PasswordHash.h"

#include "engine/Error.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <sodium.h>

namespace suite_db {

namespace {

// Argon2id at the cost OWASP recommends for interactive logins (2 passes over 19 MiB).
constexpr unsigned long long opsLimit = 2;
// The cost is written into each hash text and read from there when verifying, so changing these
// limits affects new hashes only.
constexpr std::size_t memLimit = 19u * 1024u * 1024u;

void requireSodium() {
    // sodium_init gives 1 when the library was already started, so only a negative result is a
    // failure. The static runs it once and keeps the outcome.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw engine::Error(engine::Error::Internal, "the password library (libsodium) cannot start");
}

void requireAcceptableLength(const std::string& secret) {
    if (secret.size() > PasswordHash::maxPasswordBytes)
        throw engine::Error(972, "identifier is too long (a password takes at most " +
                                     std::to_string(PasswordHash::maxPasswordBytes) + " bytes)");
}

// The salted, iterated SHA-256 of earlier versions, kept only to verify their rows.
std::string legacyDigest(const std::string& secret, const std::string& salt, int iterations) {
    const QByteArray salted = QByteArray::fromStdString(salt) + QByteArray::fromStdString(secret);
    QByteArray digest = QCryptographicHash::hash(salted, QCryptographicHash::Sha256);
    // The loop starts at 1 because the first hash is already done: iterations = 3 means three
    // hashes in all.
    for (int i = 1; i < iterations; ++i)
        digest = QCryptographicHash::hash(digest + salted, QCryptographicHash::Sha256);
    return digest.toHex().toStdString();
}

bool legacyMatches(const PasswordHash& stored, const std::string& secret) {
    // The iteration count comes from the row: a tampered huge count must not stall a login either.
    if (stored.iterations <= 0 || stored.iterations > 100000)
        return false;
    const std::string candidate = legacyDigest(secret, stored.salt, stored.iterations);
    // sodium_memcmp takes a single length, so the sizes must be equal before it runs.
    return candidate.size() == stored.hash.size() &&
           sodium_memcmp(candidate.data(), stored.hash.data(), candidate.size()) == 0;
}

} // namespace

PasswordHash PasswordHash::make(const std::string& secret) {
    requireAcceptableLength(secret);
    requireSodium();
    char text[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(text, secret.data(), secret.size(), opsLimit, memLimit,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw engine::Error(engine::Error::Internal, "out of memory while hashing a password");
    // The random salt is inside the text, so the salt field stays empty and hashing one password
    // twice gives different texts.
    return PasswordHash{{}, 0, text};
}

bool PasswordHash::matches(const std::string& secret) const {
    requireAcceptableLength(secret);
    requireSodium();
    if (iterations != 0)
        return legacyMatches(*this, secret);
    return hash.size() < crypto_pwhash_STRBYTES &&
           crypto_pwhash_str_verify(hash.c_str(), secret.data(), secret.size()) == 0;
}

} // namespace suite_db
