#pragma once

#include <optional>
#include <string>

struct sqlite3;

namespace suite_db {

// Registers the suite's stored functions and procedures on a freshly opened connection and creates
// the session's private tables. A procedure is a function that returns NULL.
void registerStoredCode(sqlite3* db);

// The logic behind the stored functions, callable without going through SQL.
std::optional<std::string> mensagemErro(sqlite3* db, const std::optional<std::string>& raw);
std::optional<std::string> descricaoSituacaoOrdem(const std::string& codigo);
std::optional<std::string> situacaoLiberacaoOrdem(sqlite3* db, double idOrdemCompraGado);

} // namespace suite_db
