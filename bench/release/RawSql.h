#pragma once

#include <engine/Value.h>

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// The rest of the detail screen's statements written by hand for SQLite on the physical tables, beside
// the lot-price one the statement benchmarks keep: LEFT JOINs for the outer joins, CASE for DECODE,
// COALESCE for NVL, the stored functions under their SQLite names. Parameters carry the screen's
// names, upper-case. They give the screen's rows and are the raw work the screen is measured against.
namespace raw {

extern const char* const formaPagamento; // :ID_ORDEM_COMPRA_GADO
extern const char* const itens;          // :ID_ORDEM_COMPRA_GADO
extern const char* const proximoValor;   // :SEQUENCIA, the sequence's name; gives its next value
extern const char* const
    insereLiberacao; // :CHAVE, :ID_LOTE_ABATE_PRECO, :PRECO_LIBERADO, :USUARIO, :DIA, :JUSTIFICATIVA
extern const char* const atualizaItem; // :SITUACAO, :ID_ORDEM_COMPRA_GADO

// A whole result, for checking that the raw text gives what the screen's statement gives.
struct Table {
    std::vector<std::string> columns;
    std::vector<std::vector<engine::Value>> rows;
};

// A prepared statement that finalizes itself.
class Statement {
public:
    Statement(sqlite3* db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // By the parameter's name without its colon; a name the text lacks is an error.
    Statement& bind(const std::string& name, double value);
    Statement& bind(const std::string& name, std::int64_t value);
    Statement& bind(const std::string& name, const std::string& value);
    // Steps to the end reading every column as its stored type, then resets; gives the rows read.
    int readAll();
    Table fetchAll();
    // Steps a statement without rows (or with RETURNING, giving its first value) and resets.
    std::int64_t run();

private:
    int index(const std::string& name) const;

    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
};

} // namespace raw
