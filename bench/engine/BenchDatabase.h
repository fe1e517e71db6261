#pragma once

#include <string>

namespace engine::bench {

// A database file of orders, properties, postal codes and cities, built once with raw SQLite and
// removed at exit; a fifth of the properties have no postal code and some codes name no city, so
// that the outer joins produce NULLs.
class BenchDatabase {
public:
    static const BenchDatabase& instance();
    const std::string& path() const { return m_path; }
    static constexpr int orders = 20000;

private:
    BenchDatabase();
    ~BenchDatabase();
    std::string m_folder;
    std::string m_path;
};

} // namespace engine::bench
