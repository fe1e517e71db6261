#pragma once

#include "BoxAnswerer.h"

#include <engine/Connection.h>

#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

struct sqlite3;
class TF_LiberacaoCotaOC;

// One stand-in database holding orders of the server's day whose slaughter-lot price lines all need
// a release (by default one order of 2,000 lines), a host connection on it adopted by the library's
// Data_Base, the list screen positioned on the first of those orders, and the connection's own
// SQLite handle for the raw side: both sides read the same pages with the same stored functions.
// Only one lives at a time: the library's data module is one.
class ScreenSetup {
public:
    static constexpr int Lots = 4;
    static constexpr int LinesPerLot = 500;

    struct Contents {
        std::vector<int> linesPerOrder{Lots * LinesPerLot}; // each order's lines, spread over Lots lots
        // Days besides the server's: the day ("YYYY-MM-DD") and its number of orders of one item each.
        std::vector<std::pair<std::string, int>> days;
    };

    static ScreenSetup& instance(); // the default contents, built on first use; needs the QApplication
    static void shutdown();         // before the QApplication goes

    explicit ScreenSetup(const Contents& contents); // needs the QApplication
    ~ScreenSetup();

    sqlite3* raw() const { return m_raw; }
    engine::Connection& host() { return m_host; }
    TF_LiberacaoCotaOC& list() const { return *m_list; }
    BoxAnswerer& boxes() { return m_boxes; }
    long long ordem(size_t order = 0) const { return m_ordens.at(order); }
    // The order's lines in the grid's order.
    const std::vector<long long>& linhas(size_t order = 0) const { return m_linhas.at(order); }
    void showOrder(size_t order); // makes the order the list's current row
    const std::string& usuario() const { return m_usuario; }
    const std::string& hoje() const { return m_hoje; } // the server's day as stored

    // Removes every release and puts the item back to awaiting, as before any release.
    void undoReleases();

private:
    void fillDatabase(const std::string& path, const Contents& contents);
    void connectLibrary(const std::string& path);
    void openList();

    QTemporaryDir m_dir;
    engine::Connection m_host;
    sqlite3* m_raw = nullptr;
    std::vector<long long> m_ordens;
    std::vector<std::vector<long long>> m_linhas;
    std::string m_usuario;
    std::string m_hoje;
    TF_LiberacaoCotaOC* m_list = nullptr;
    BoxAnswerer m_boxes;
};
