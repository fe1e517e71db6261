#pragma once

#include "BoxAnswerer.h"

#include <engine/Connection.h>

#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

struct sqlite3;
class TF_LiberacaoCotaOC;

// One stand-in database holding an order of 2,000 slaughter-lot price lines that all need a release,
// a host connection on it adopted by the library's Data_Base, the list screen positioned on that
// order, and the connection's own SQLite handle for the raw side: both sides read the same pages
// with the same stored functions.
class ScreenSetup {
public:
    static constexpr int Lots = 4;
    static constexpr int LinesPerLot = 500;

    static ScreenSetup& instance(); // built on first use; needs the QApplication
    static void shutdown();         // before the QApplication goes

    ~ScreenSetup();

    sqlite3* raw() const { return m_raw; }
    engine::Connection& host() { return m_host; }
    TF_LiberacaoCotaOC& list() const { return *m_list; }
    BoxAnswerer& boxes() { return m_boxes; }
    long long ordem() const { return m_ordem; }
    const std::vector<long long>& linhas() const { return m_linhas; } // in the grid's order
    const std::string& usuario() const { return m_usuario; }
    const std::string& hoje() const { return m_hoje; } // the server's day as stored

    // Removes every release and puts the item back to awaiting, as before any release.
    void undoReleases();

private:
    ScreenSetup();
    void fillDatabase(const std::string& path);
    void connectLibrary(const std::string& path);
    void openList();

    QTemporaryDir m_dir;
    engine::Connection m_host;
    sqlite3* m_raw = nullptr;
    long long m_ordem = 0;
    std::vector<long long> m_linhas;
    std::string m_usuario;
    std::string m_hoje;
    TF_LiberacaoCotaOC* m_list = nullptr;
    BoxAnswerer m_boxes;
};
