/*
 * Builds a SQLite file of generated rows in a fresh temporary folder and deletes the folder at the
 * end of the process. The first call of instance() does all the work, so a benchmark should make
 * that call before its timed loop. The connection used for building is closed again; users open
 * their own through path().
 */
#include "BenchDatabase.h"

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace engine::bench {

namespace {
void run(sqlite3* db, const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        // The message belongs to SQLite's allocator, so it is copied before being freed and the
        // copy goes into the exception.
        const std::string error = message ? message : "";
        sqlite3_free(message);
        throw std::runtime_error("bench data: " + error);
    }
}
} // namespace

const BenchDatabase& BenchDatabase::instance() {
    static BenchDatabase database;
    return database;
}

BenchDatabase::BenchDatabase() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvan-bench-XXXXXX").string();
    // mkdtemp replaces the six X's in place, which is why the pattern is a writable string and
    // holds the real folder name afterwards.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    m_folder = pattern;
    m_path = m_folder + "/bench.db";
    sqlite3* db = nullptr;
    sqlite3_open(m_path.c_str(), &db);
    // Every order has the same date and company, so a filter on those two values keeps all 20,000.
    // Order 4203 shows how a NULL city arises: 4203 % 4000 + 1 gives property 204, whose code is
    // 204 % 1000 + 1 = 00000205; that code points to city 205, but cities end at 200. The single
    // transaction spares a commit for each insert.
    run(db, R"(
        PRAGMA journal_mode=WAL;
        CREATE TABLE ORVAN_FIN__CIDADE (ID_CIDADE NUMBER PRIMARY KEY, UF VARCHAR2(2), DESCRICAO VARCHAR2(60));
        CREATE TABLE ORVAN_FIN__CEP (CEP VARCHAR2(8) PRIMARY KEY, CODIGO_CIDADE NUMBER);
        CREATE TABLE ORVAN_PEC__PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL NUMBER PRIMARY KEY, CEP VARCHAR2(8),
                                                   DESCRICAO VARCHAR2(60));
        CREATE TABLE ORVAN_PEC__ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO NUMBER PRIMARY KEY, SITUACAO VARCHAR2(2),
                                                   ID_PROPRIEDADE_RURAL NUMBER, DATA_ABATE DATE, VALOR NUMBER,
                                                   CODIGO_EMPRESA NUMBER);
        CREATE INDEX ORVAN_PEC__IX_OC_DATA ON ORVAN_PEC__ORDEM_COMPRA_GADO (DATA_ABATE, CODIGO_EMPRESA);
        BEGIN;
        WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200)
        INSERT INTO ORVAN_FIN__CIDADE SELECT i, CASE i % 3 WHEN 0 THEN 'MT' WHEN 1 THEN 'GO' ELSE 'MS' END,
                                             'Cidade ' || i FROM n;
        WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000)
        INSERT INTO ORVAN_FIN__CEP SELECT printf('%08d', i), i % 250 FROM n;
        WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000)
        INSERT INTO ORVAN_PEC__PROPRIEDADE_RURAL SELECT i, CASE WHEN i % 5 = 0 THEN NULL ELSE printf('%08d', i % 1000 + 1) END,
                                                        'Fazenda ' || i FROM n;
        WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000)
        INSERT INTO ORVAN_PEC__ORDEM_COMPRA_GADO SELECT i, CASE WHEN i % 7 = 0 THEN 'CA' ELSE 'AB' END, i % 4000 + 1,
                                                        '2024-03-01 00:00:00', i * 1.25, 1 FROM n;
        COMMIT;
    )");
    // Closing the last connection brings the write-ahead log back into the database file.
    sqlite3_close(db);
}

BenchDatabase::~BenchDatabase() {
    std::error_code ignored;
    // The error_code overload reports failure without throwing, which a destructor run at exit
    // must not do.
    std::filesystem::remove_all(m_folder, ignored);
}

} // namespace engine::bench
