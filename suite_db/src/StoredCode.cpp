/*
 * Registers C++ functions on a SQLite connection under the names that stand for the server's
 * packaged procedures. A call from SQL enters callBody, which runs the stored Body; the Body
 * converts its arguments, does its work through Statement and sets the result. Session and
 * accounting procedures share one SessionState per registration, while the catalogue functions
 * work from their arguments, the connection and its tables. registerStoredCode prepares the
 * connection first and then adds the three groups.
 */
#include "StoredCode.h"

#include "Logins.h"
#include "SessionState.h"
#include "Sql.h"
#include "SqlResources.h"

#include "engine/Error.h"
#include "engine/ServerModule.h"
#include "engine/StoredFunction.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>

namespace suite_db {

namespace {

// Raised by indexRate when an index or its quotation is missing.
constexpr int applicationError = 20001;
constexpr int invalidNumber = 1722; // ORA-01722

using Body = std::function<void(sqlite3_context*, sqlite3_value**)>;

// SQLite calls this from C code, which a C++ exception must not cross, so exceptions become SQL
// errors here. The Body to run is the user data that define attached to the function.
void callBody(sqlite3_context* context, int, sqlite3_value** arguments) {
    auto* body = static_cast<Body*>(sqlite3_user_data(context));
    try {
        (*body)(context, arguments);
    } catch (const engine::Error& error) {
        sqlite3_result_error(context, error.what(), -1); // the engine decodes "ORA-nnnnn: text"
    } catch (const std::exception& error) {
        // Other standard exceptions carry no ORA number, so one is put in front to give them the
        // same form as engine errors.
        const std::string text = std::string("ORA-20000: ") + error.what();
        sqlite3_result_error(context, text.c_str(), -1);
    }
}

void destroyBody(void* body) {
    delete static_cast<Body*>(body);
}

// The Body moves to the heap and belongs to SQLite from this call on. SQLite runs destroyBody when
// the function is replaced or the connection closes, and also when registration itself fails, so
// the error path must not delete it. Pass deterministic only for a result that depends on the
// arguments alone, since SQLite may then reuse it.
void define(sqlite3* db, const char* name, int arguments, Body body, bool deterministic = false) {
    const int flags = SQLITE_UTF8 | (deterministic ? SQLITE_DETERMINISTIC : 0);
    if (sqlite3_create_function_v2(db, name, arguments, flags, new Body(std::move(body)), callBody, nullptr,
                                   nullptr, destroyBody) != SQLITE_OK)
        throw engine::Error(engine::Error::Generic, std::string("cannot register ") + name);
}

std::optional<double> numberArgument(sqlite3_value* value) {
    // The numeric type lets text that looks like a number count as one: '12.5' arrives as
    // SQLITE_FLOAT and gives 12.5, while 'abc' stays text and ends in ORA-01722.
    switch (sqlite3_value_numeric_type(value)) {
    case SQLITE_NULL:
        return std::nullopt;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return sqlite3_value_double(value);
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
        if (text && *text == '\0')
            return std::nullopt; // the empty string is NULL on this server
        throw engine::Error(invalidNumber, "invalid number");
    }
    }
}

// Gives nullopt for the empty string as well as for NULL, so callers have one case to handle. A
// number is accepted and arrives as its text.
std::optional<std::string> textArgument(sqlite3_value* value) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    if (!text || *text == '\0')
        return std::nullopt;
    return std::string(text, static_cast<size_t>(sqlite3_value_bytes(value)));
}

void resultText(sqlite3_context* context, const std::optional<std::string>& text) {
    // SQLITE_TRANSIENT has SQLite copy the text, which usually lives in a temporary of the calling
    // lambda.
    if (text)
        sqlite3_result_text(context, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
    else
        sqlite3_result_null(context);
}

void resultNumber(sqlite3_context* context, const std::optional<double>& number) {
    if (number)
        sqlite3_result_double(context, *number);
    else
        sqlite3_result_null(context);
}

sqlite3* connectionOf(sqlite3_context* context) {
    return sqlite3_context_db_handle(context);
}

// Writes whole codes without decimals for use in messages: 7.0 becomes "7" and 2.5 stays "2.5".
std::string formatNumber(double number) {
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", number);
    return text;
}

// Gives 1 only if the session's user is active and has a row for this company. A NULL company
// gives 0 without a query.
int permissaoEmpresa(sqlite3* db, const std::optional<double>& empresa) {
    if (!empresa)
        return 0;
    Statement read(db,
                   "SELECT 1 FROM ORVAN__USUARIO_EMPRESA UE JOIN ORVAN__USUARIO U ON U.USUARIO = UE.USUARIO "
                   "WHERE UE.USUARIO = ?1 AND UE.CODIGO_EMPRESA = ?2 AND U.ATIVO = 1");
    read.bind(1, upperAscii(engine::sessionUser(db))).bind(2, *empresa);
    return read.step() ? 1 : 0;
}

std::string unidadeCompra(sqlite3* db, const std::optional<double>& empresa) {
    Statement read(
        db, "SELECT UNIDADE_COMPRA FROM ORVAN_PEC__PARAMETRO_ORDEM_COMPRA_GADO WHERE CODIGO_EMPRESA = ?1");
    // A missing company is bound as NULL, which equals nothing in SQL, so it finds no row and
    // takes the "KG" default just like a company without parameters.
    read.bind(1, empresa);
    return read.step() ? read.text(0) : std::string("KG");
}

std::optional<std::string> cifraMoeda(sqlite3* db, const std::optional<double>& indice) {
    Statement read(db, "SELECT CIFRA FROM ORVAN_FIN__INDICE WHERE CODIGO_INDICE = ?1");
    read.bind(1, indice);
    return read.step() ? std::optional(read.text(0)) : std::nullopt;
}

// If several indexes are marked as national, the lowest code wins, so repeated calls agree.
std::optional<double> nationalIndex(sqlite3* db) {
    Statement read(
        db, "SELECT CODIGO_INDICE FROM ORVAN_FIN__INDICE WHERE MOEDA_NACIONAL = 1 ORDER BY CODIGO_INDICE");
    return read.step() ? std::optional(read.number(0)) : std::nullopt;
}

// Value of one unit of the index in the national currency on the server's date.
double indexRate(sqlite3* db, double indice) {
    Statement index(db, "SELECT MOEDA_NACIONAL FROM ORVAN_FIN__INDICE WHERE CODIGO_INDICE = ?1");
    index.bind(1, indice);
    if (!index.step())
        throw engine::Error(applicationError, "Índice " + formatNumber(indice) + " não cadastrado.");
    // The national currency is worth 1 by definition and needs no row among the quotations.
    if (index.integer(0) == 1)
        return 1.0;
    const std::string today = serverTodayIso();
    Statement rate(db, "SELECT VALOR FROM ORVAN_FIN__COTACAO_INDICE WHERE CODIGO_INDICE = ?1 AND DATA <= ?2 "
                       "ORDER BY DATA DESC LIMIT 1");
    // DATA is compared as text, so the end of the day is appended to let in quotations at any time
    // today. The newest one wins: with quotations from three days ago and from tomorrow, the one
    // from three days ago is used.
    rate.bind(1, indice).bind(2, today.substr(0, 10) + " 23:59:59");
    if (!rate.step())
        throw engine::Error(applicationError, "Cotação do índice " + formatNumber(indice) +
                                                  " não cadastrada até " + today.substr(0, 10) + ".");
    return rate.number(0);
}

// Gives the discount of a weighing classification expressed in the requested index. The result is
// NULL when the classification is missing or unknown, or has no discount value.
std::optional<double> valorDescontoPorIndice(sqlite3* db, const std::optional<double>& classificacao,
                                             const std::optional<double>& indice) {
    if (!classificacao)
        return std::nullopt;
    Statement read(db, "SELECT VALOR_DESCONTO, CODIGO_INDICE FROM ORVAN_PEC__CLASSIFICACAO_PESAGEM "
                       "WHERE ID_CLASSIFICACAO_PESAGEM = ?1");
    read.bind(1, *classificacao);
    if (!read.step() || read.isNull(0))
        return std::nullopt;
    const double valor = read.number(0);
    // A discount without an index of its own is taken to be in the national currency, and so is a
    // request that names no index.
    const std::optional<double> origem = read.isNull(1) ? nationalIndex(db) : std::optional(read.number(1));
    const std::optional<double> destino = indice ? indice : nationalIndex(db);
    // With equal indexes, or when no national index exists to fall back on, the value is returned
    // as stored, neither converted nor rounded.
    if (!origem || !destino || *origem == *destino)
        return valor;
    // Goes through the national currency: a discount of 100 in an index worth 5, wanted in one
    // worth 2, is 100 * 5 / 2 = 250.
    const double converted = valor * indexRate(db, *origem) / indexRate(db, *destino);
    // Keeps six decimals, so 10 / 3 becomes 3.333333.
    return std::round(converted * 1e6) / 1e6;
}

// Copies the session's notes to the temporary table, where SQL can read them. The notes themselves
// stay in memory until ZERA_INCONSISTENCIA clears them, so two notes written twice still give two
// rows.
void gravaInconsistencia(sqlite3* db, const SessionState& state) {
    // Writing every noted inconsistency anew keeps a repeated call from listing one twice.
    execScript(db, "DELETE FROM temp.ORVAN_FIS__INCONSISTENCIA_CONTABILIZACAO");
    for (const Inconsistencia& item : state.inconsistencias) {
        Statement insert(db, "INSERT INTO temp.ORVAN_FIS__INCONSISTENCIA_CONTABILIZACAO "
                             "(CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO) "
                             "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
        insert.bind(1, item.codigoEmpresa).bind(2, item.data).bind(3, item.chave);
        insert.bind(4, item.especie).bind(5, item.documento).bind(6, item.descricaoErro).run();
    }
}

// Each lambda that uses the state holds its own shared_ptr, which keeps the state alive for as
// long as SQLite keeps one of those functions.
void registerSessionProcedures(sqlite3* db, const std::shared_ptr<SessionState>& state) {
    define(db, "ORVAN__PKG_ORVAN__SET_EMPRESA", 1, [state](sqlite3_context* context, sqlite3_value** argv) {
        // A NULL or empty argument clears the session's company, and GET_EMPRESA then returns
        // NULL.
        state->empresa = numberArgument(argv[0]);
        sqlite3_result_null(context);
    });
    define(db, "ORVAN__PKG_ORVAN__GET_EMPRESA", 0,
           [state](sqlite3_context* context, sqlite3_value**) { resultNumber(context, state->empresa); });
    // The suite's sessions run in Brazil's settings: dates as DD/MM/YYYY, a comma before the
    // decimals and a point between thousands, Portuguese month names.
    define(db, "ORVAN__SET_NLS_PARAMETERS", 0, [state](sqlite3_context* context, sqlite3_value**) {
        engine::setSessionNls(sqlite3_context_db_handle(context), "DD/MM/YYYY", ",.", "BRAZILIAN PORTUGUESE");
        // Set only after setSessionNls has returned, so a failure there leaves NLS_DEFINIDO at 0.
        state->nlsDefinido = true;
        sqlite3_result_null(context);
    });
    define(db, "ORVAN__PKG_ORVAN__NLS_DEFINIDO", 0, [state](sqlite3_context* context, sqlite3_value**) {
        sqlite3_result_int(context, state->nlsDefinido ? 1 : 0);
    });
}

// The usual path is that CONTABILIZA or REGISTRA_INCONSISTENCIA adds notes to the state,
// GRAVA_INCONSISTENCIA writes them to the temporary table and ZERA_INCONSISTENCIA empties the
// list. GRAVA does not empty it, so without ZERA older notes are written again beside new ones.
void registerAccountingProcedures(sqlite3* db, const std::shared_ptr<SessionState>& state) {
    define(db, "ORVAN_FIS__PKG_INCONSISTENCIA_CONTABIL__REGISTRA_INCONSISTENCIA", 6,
           [state](sqlite3_context* context, sqlite3_value** argv) {
               Inconsistencia item;
               item.codigoEmpresa = numberArgument(argv[0]);
               // A note without a date gets the server's current time; missing texts become empty
               // strings, while a missing company or key stays NULL.
               item.data = textArgument(argv[1]).value_or(serverNowIso());
               item.chave = numberArgument(argv[2]);
               item.especie = textArgument(argv[3]).value_or("");
               item.documento = textArgument(argv[4]).value_or("");
               item.descricaoErro = textArgument(argv[5]).value_or("");
               state->inconsistencias.push_back(std::move(item));
               sqlite3_result_null(context);
           });
    define(db, "ORVAN_FIS__PKG_INCONSISTENCIA_CONTABIL__GRAVA_INCONSISTENCIA", 0,
           [state](sqlite3_context* context, sqlite3_value**) {
               gravaInconsistencia(connectionOf(context), *state);
               sqlite3_result_null(context);
           });
    define(db, "ORVAN_FIS__PKG_INCONSISTENCIA_CONTABIL__ZERA_INCONSISTENCIA", 0,
           [state](sqlite3_context* context, sqlite3_value**) {
               state->inconsistencias.clear();
               sqlite3_result_null(context);
           });
    // Stand-in for the online accounting of a document: this server has no chart of accounts, so
    // every document fails the way the real one fails, noting why and raising a CTB_ONLINE error.
    define(db, "ORVAN_FIS__PKG_CTB_ONLINE__CONTABILIZA", 4, [state](sqlite3_context*, sqlite3_value** argv) {
        Inconsistencia item;
        // The argument order differs from REGISTRA_INCONSISTENCIA: the key comes last here, and no
        // date is passed.
        item.codigoEmpresa = numberArgument(argv[0]);
        item.data = serverNowIso();
        item.especie = textArgument(argv[1]).value_or("");
        item.documento = textArgument(argv[2]).value_or("");
        item.chave = numberArgument(argv[3]);
        item.descricaoErro = "Conta contábil não parametrizada para a espécie " + item.especie + ".";
        // The note must be stored before the throw, which ends the call. It is copied rather than
        // moved because the error message still needs item.documento.
        state->inconsistencias.push_back(item);
        throw engine::Error(20100, "CTB_ONLINE - Inconsistências na contabilização do documento " +
                                       item.documento + ".");
    });
}

// These lambdas capture nothing and reach the database through the connection of the calling
// context, so they need no SessionState.
void registerCatalogueFunctions(sqlite3* db) {
    define(db, "ORVAN__PERMISSAO_EMPRESA", 1, [](sqlite3_context* context, sqlite3_value** argv) {
        sqlite3_result_int(context, permissaoEmpresa(connectionOf(context), numberArgument(argv[0])));
    });
    define(db, "ORVAN__PKG_ERRO__MENSAGEM_ERRO", 1, [](sqlite3_context* context, sqlite3_value** argv) {
        resultText(context, mensagemErro(connectionOf(context), textArgument(argv[0])));
    });
    // The only function registered as deterministic: its text follows from the code alone, whereas
    // the others read tables or the session.
    define(
        db, "ORVAN_PEC__PKG_ORDEM_COMPRA_GADO__DESCRICAO_SITUACAO", 1,
        [](sqlite3_context* context, sqlite3_value** argv) {
            const auto codigo = textArgument(argv[0]);
            resultText(context, codigo ? descricaoSituacaoOrdem(*codigo) : std::nullopt);
        },
        true);
    define(db, "ORVAN_PEC__PKG_LIBERACAO_COTA__SITUACAO_LIBERACAO_OC", 1,
           [](sqlite3_context* context, sqlite3_value** argv) {
               const auto id = numberArgument(argv[0]);
               resultText(context, id ? situacaoLiberacaoOrdem(connectionOf(context), *id) : std::nullopt);
           });
    define(db, "ORVAN_PEC__PKG_PARAM_ORDEM_COMPRA_GADO__UNIDADE_COMPRA", 1,
           [](sqlite3_context* context, sqlite3_value** argv) {
               resultText(context, unidadeCompra(connectionOf(context), numberArgument(argv[0])));
           });
    define(db, "ORVAN_FIN__PKG_INDICE__CIFRA_MOEDA", 1, [](sqlite3_context* context, sqlite3_value** argv) {
        resultText(context, cifraMoeda(connectionOf(context), numberArgument(argv[0])));
    });
    define(db, "ORVAN_PEC__PKG_CLASSIFICACAO_PESAGEM__VALOR_DESCONTO_POR_INDICE", 2,
           [](sqlite3_context* context, sqlite3_value** argv) {
               resultNumber(context, valorDescontoPorIndice(connectionOf(context), numberArgument(argv[0]),
                                                            numberArgument(argv[1])));
           });
}

} // namespace

std::optional<std::string> descricaoSituacaoOrdem(const std::string& codigo) {
    static const std::map<std::string, std::string> descricoes = {
        {"AB", "Aberta"},  {"AP", "Aprovada"}, {"PR", "Programada"},
        {"AT", "Abatida"}, {"FE", "Fechada"},  {"CA", "Cancelada"},
    };
    const auto found = descricoes.find(codigo);
    // An unknown code is returned as it is, so "XX" gives "XX" and the result always holds a
    // value.
    return found != descricoes.end() ? found->second : codigo;
}

// Sums up the release state of an order from its items. The subquery counts the order itself,
// which separates an unknown order (NULL) from one that has no items yet ("Sem Itens").
std::optional<std::string> situacaoLiberacaoOrdem(sqlite3* db, double idOrdemCompraGado) {
    Statement read(
        db, "SELECT (SELECT COUNT(*) FROM ORVAN_PEC__ORDEM_COMPRA_GADO WHERE ID_ORDEM_COMPRA_GADO = ?1), "
            "COUNT(*), COALESCE(SUM(SITUACAO = 'A'), 0), COALESCE(SUM(SITUACAO = 'L'), 0) "
            "FROM ORVAN_PEC__ITEM_ORDEM_COMPRA_GADO WHERE ID_ORDEM_COMPRA_GADO = ?1");
    read.bind(1, idOrdemCompraGado);
    // An aggregate without GROUP BY yields exactly one row even when no item matches, so the
    // result of step needs no test. SUM over no rows is NULL, which COALESCE turns into 0.
    read.step();
    if (read.integer(0) == 0)
        return std::nullopt;
    // The order of the tests sets the priority: one item in 'A' outweighs any number in 'L'. Items
    // 'A', 'L', 'L' give "Aguardando Liberação Preço"; 'L' beside other states gives "Liberado";
    // items in neither state give "Dentro da Cota".
    if (read.integer(2) > 0)
        return std::string("Aguardando Liberação Preço");
    if (read.integer(3) > 0)
        return std::string("Liberado");
    if (read.integer(1) > 0)
        return std::string("Dentro da Cota");
    return std::string("Sem Itens");
}

// Call this outside a transaction, because SQLite ignores a change of foreign_keys while one is
// open.
void registerStoredCode(sqlite3* db) {
    // A real server always enforces its foreign keys; temporary tables stay in memory so that the
    // session's rows never touch the disk.
    execScript(db, "PRAGMA foreign_keys = ON; PRAGMA temp_store = MEMORY;");
    execScript(db, sqlResource("session.sql"));
    // A fresh state for each call, so connections do not see one another's company or notes.
    const auto state = std::make_shared<SessionState>();
    registerSessionProcedures(db, state);
    registerAccountingProcedures(db, state);
    registerCatalogueFunctions(db);
}

} // namespace suite_db
