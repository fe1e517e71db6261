#include "PasswordHash.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QRandomGenerator>

namespace suite_db {

namespace {

constexpr int defaultIterations = 4096;

} // namespace

PasswordHash PasswordHash::make(const std::string& secret) {
    QByteArray salt(16, '\0');
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    PasswordHash result;
    result.salt = salt.toHex().toStdString();
    result.iterations = defaultIterations;
    result.hash = compute(secret, result.salt, result.iterations);
    return result;
}

std::string PasswordHash::compute(const std::string& secret, const std::string& salt, int iterations) {
    const QByteArray salted = QByteArray::fromStdString(salt) + QByteArray::fromStdString(secret);
    QByteArray digest = QCryptographicHash::hash(salted, QCryptographicHash::Sha256);
    for (int i = 1; i < iterations; ++i)
        digest = QCryptographicHash::hash(digest + salted, QCryptographicHash::Sha256);
    return digest.toHex().toStdString();
}

bool PasswordHash::matches(const std::string& secret) const {
    if (iterations <= 0)
        return false;
    const std::string candidate = compute(secret, salt, iterations);
    if (candidate.size() != hash.size())
        return false;
    unsigned char difference = 0;
    for (size_t i = 0; i < hash.size(); ++i)
        difference |= static_cast<unsigned char>(candidate[i] ^ hash[i]);
    return difference == 0;
}

} // namespace suite_db
