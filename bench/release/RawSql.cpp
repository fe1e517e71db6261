#include "RawSql.h"

#include <sqlite3.h>

#include <stdexcept>

namespace raw {

const char* const formaPagamento = R"(
SELECT COALESCE((SELECT COUNT(DISTINCT FORMA_PAGAMENTO)
                   FROM ORVAN_PEC__FORMA_PAGAMENTO_ORDEM_COMPRA
                  WHERE ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO AND FORMA_PAGAMENTO = 'VI'), 0) AS AVISTA,
       COALESCE((SELECT COUNT(DISTINCT FORMA_PAGAMENTO)
                   FROM ORVAN_PEC__FORMA_PAGAMENTO_ORDEM_COMPRA
                  WHERE ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO AND FORMA_PAGAMENTO = 'PR'), 0) AS APRAZO
)";

const char* const itens = R"(
SELECT TMP.SELECIONADO, TMP.ID_ESPECIE_GADO, TMP.DESCRICAO_ESPECIE, TMP.FORMA_PAGAMENTO,
       TMP.DESCRICAO_FORMA_PGTO,
       COALESCE(TMP.VALOR_ARROBA_ANTERIOR, TMP.VALOR_ARROBA) AS VALOR_ARROBA,
       TMP.PRECO_LIBERADO,
       substr(TMP.JUSTIFICATIVA_LIBERACAO, 1, 100) AS JUSTIFICATIVA_LIBERACAO,
       TMP.DATA_LIBERACAO, TMP.USUARIO_LIBERACAO, TMP.VALOR_ARROBA_ANTERIOR, TMP.DATA_COTA,
       TMP.ID_ITEM_ORDEM_COMPRA_GADO, TMP.ID_ORDEM_COMPRA_GADO, TMP.SITUACAO,
       substr(ORVAN_PEC__PKG_LIBERACAO_COTA__SITUACAO_LIBERACAO_OC(TMP.ID_ORDEM_COMPRA_GADO), 1, 200)
           AS DESCRICAO_SITUACAO,
       (SELECT CASE WHEN TMP.FORMA_PAGAMENTO = 'VI' THEN I.PRECO_AVISTA ELSE I.PRECO_APRAZO END
          FROM ORVAN_PEC__COTA_COMPRA_GADO C
          JOIN ORVAN_PEC__ITEM_COTA_COMPRA_GADO I ON I.ID_COTA_COMPRA_GADO = C.ID_COTA_COMPRA_GADO
         WHERE C.DATA = TMP.DATA_COTA AND C.CODIGO_EMPRESA = TMP.CODIGO_EMPRESA
           AND I.ID_ESPECIE_GADO = TMP.ID_ESPECIE_GADO AND I.UF = TMP.UF) AS VALOR_COTA
  FROM (SELECT 0 AS SELECIONADO, E.DESCRICAO_ESPECIE, E.ID_ESPECIE_GADO, OC.CODIGO_EMPRESA,
               IT.FORMA_PAGAMENTO,
               CASE WHEN IT.FORMA_PAGAMENTO = 'VI' THEN 'A Vista' ELSE 'A Prazo' END AS DESCRICAO_FORMA_PGTO,
               IT.VALOR_ARROBA, IT.ID_ITEM_ORDEM_COMPRA_GADO, IT.ID_ORDEM_COMPRA_GADO, IT.SITUACAO, CI.UF,
               CASE WHEN P.COTA_ABATE_DATA_DIGITACAO = 0 THEN OC.DATA_ABATE ELSE OC.DATA_COMPRA END AS DATA_COTA,
               (SELECT L.VALOR_ARROBA_LIBERADO FROM ORVAN_PEC__LIBERACAO_COTA L
                 WHERE L.ID_ORDEM_COMPRA_GADO = IT.ID_ORDEM_COMPRA_GADO
                   AND L.ID_ESPECIE_GADO = IT.ID_ESPECIE_GADO) AS PRECO_LIBERADO,
               (SELECT L.VALOR_ARROBA_ANTERIOR FROM ORVAN_PEC__LIBERACAO_COTA L
                 WHERE L.ID_ORDEM_COMPRA_GADO = IT.ID_ORDEM_COMPRA_GADO
                   AND L.ID_ESPECIE_GADO = IT.ID_ESPECIE_GADO) AS VALOR_ARROBA_ANTERIOR,
               (SELECT L.JUSTIFICATIVA FROM ORVAN_PEC__LIBERACAO_COTA L
                 WHERE L.ID_ORDEM_COMPRA_GADO = IT.ID_ORDEM_COMPRA_GADO
                   AND L.ID_ESPECIE_GADO = IT.ID_ESPECIE_GADO) AS JUSTIFICATIVA_LIBERACAO,
               (SELECT L.DATA FROM ORVAN_PEC__LIBERACAO_COTA L
                 WHERE L.ID_ORDEM_COMPRA_GADO = IT.ID_ORDEM_COMPRA_GADO
                   AND L.ID_ESPECIE_GADO = IT.ID_ESPECIE_GADO) AS DATA_LIBERACAO,
               (SELECT L.USUARIO FROM ORVAN_PEC__LIBERACAO_COTA L
                 WHERE L.ID_ORDEM_COMPRA_GADO = IT.ID_ORDEM_COMPRA_GADO
                   AND L.ID_ESPECIE_GADO = IT.ID_ESPECIE_GADO) AS USUARIO_LIBERACAO
          FROM ORVAN_PEC__ITEM_ORDEM_COMPRA_GADO IT
          JOIN ORVAN_PEC__ESPECIE_GADO E ON E.ID_ESPECIE_GADO = IT.ID_ESPECIE_GADO
          JOIN ORVAN_PEC__ORDEM_COMPRA_GADO OC ON OC.ID_ORDEM_COMPRA_GADO = IT.ID_ORDEM_COMPRA_GADO
          JOIN ORVAN_PEC__PARAMETROS P ON P.CODIGO_EMPRESA = OC.CODIGO_EMPRESA
          JOIN ORVAN_PEC__PROPRIEDADE_RURAL PR ON PR.ID_PROPRIEDADE_RURAL = OC.ID_PROPRIEDADE_RURAL
          LEFT JOIN ORVAN_FIN__CEP CEP ON CEP.CEP = PR.CEP
          LEFT JOIN ORVAN_FIN__CIDADE CI ON CI.ID_CIDADE = CEP.CODIGO_CIDADE
         WHERE IT.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO) TMP
 ORDER BY TMP.DESCRICAO_ESPECIE
)";

const char* const proximoValor = "UPDATE ORACLE_SEQUENCES SET LAST_NUMBER = LAST_NUMBER + INCREMENT_BY "
                                 "WHERE SEQUENCE_NAME = :SEQUENCIA RETURNING LAST_NUMBER";

const char* const insereLiberacao = R"(
INSERT INTO ORVAN_PEC__LOTE_ABATE_PRECO_LIBERADO
       (ID_LOTE_ABATE_PRECO_LIBERADO, ID_LOTE_ABATE_PRECO, PRECO_ANTERIOR, PRECO_LIBERADO,
        USUARIO_LIBERACAO, DATA_LIBERACAO, JUSTIFICATIVA)
VALUES (:CHAVE, :ID_LOTE_ABATE_PRECO, 0, :PRECO_LIBERADO, :USUARIO, :DIA, :JUSTIFICATIVA)
)";

const char* const atualizaItem = "UPDATE ORVAN_PEC__ITEM_ORDEM_COMPRA_GADO SET SITUACAO = :SITUACAO WHERE "
                                 "ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO";

Statement::Statement(sqlite3* db, const char* sql)
    : m_db(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("raw statement: ") + sqlite3_errmsg(db));
}

Statement::~Statement() {
    sqlite3_finalize(m_statement);
}

int Statement::index(const std::string& name) const {
    const int found = sqlite3_bind_parameter_index(m_statement, (':' + name).c_str());
    if (found == 0)
        throw std::runtime_error("raw statement without the parameter " + name);
    return found;
}

Statement& Statement::bind(const std::string& name, double value) {
    sqlite3_bind_double(m_statement, index(name), value);
    return *this;
}

Statement& Statement::bind(const std::string& name, std::int64_t value) {
    sqlite3_bind_int64(m_statement, index(name), value);
    return *this;
}

Statement& Statement::bind(const std::string& name, const std::string& value) {
    sqlite3_bind_text(m_statement, index(name), value.data(), static_cast<int>(value.size()),
                      SQLITE_TRANSIENT);
    return *this;
}

int Statement::readAll() {
    int rows = 0;
    int rc = SQLITE_ROW;
    const int columns = sqlite3_column_count(m_statement);
    while ((rc = sqlite3_step(m_statement)) == SQLITE_ROW) {
        for (int column = 0; column < columns; ++column) {
            switch (sqlite3_column_type(m_statement, column)) {
            case SQLITE_INTEGER:
                sqlite3_column_int64(m_statement, column);
                break;
            case SQLITE_FLOAT:
                sqlite3_column_double(m_statement, column);
                break;
            case SQLITE_TEXT:
                sqlite3_column_text(m_statement, column);
                sqlite3_column_bytes(m_statement, column);
                break;
            default:
                break;
            }
        }
        ++rows;
    }
    sqlite3_reset(m_statement);
    if (rc != SQLITE_DONE)
        throw std::runtime_error(std::string("raw step: ") + sqlite3_errmsg(m_db));
    return rows;
}

Table Statement::fetchAll() {
    Table table;
    const int columns = sqlite3_column_count(m_statement);
    for (int column = 0; column < columns; ++column)
        table.columns.emplace_back(sqlite3_column_name(m_statement, column));
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(m_statement)) == SQLITE_ROW) {
        std::vector<engine::Value>& row = table.rows.emplace_back();
        for (int column = 0; column < columns; ++column) {
            switch (sqlite3_column_type(m_statement, column)) {
            case SQLITE_INTEGER:
            case SQLITE_FLOAT:
                row.emplace_back(sqlite3_column_double(m_statement, column));
                break;
            case SQLITE_NULL:
                row.emplace_back();
                break;
            default:
                row.emplace_back(
                    std::string(reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column)),
                                static_cast<size_t>(sqlite3_column_bytes(m_statement, column))));
                break;
            }
        }
    }
    sqlite3_reset(m_statement);
    if (rc != SQLITE_DONE)
        throw std::runtime_error(std::string("raw step: ") + sqlite3_errmsg(m_db));
    return table;
}

std::int64_t Statement::run() {
    const int rc = sqlite3_step(m_statement);
    const std::int64_t first = rc == SQLITE_ROW ? sqlite3_column_int64(m_statement, 0) : 0;
    if (rc == SQLITE_ROW)
        while (sqlite3_step(m_statement) == SQLITE_ROW) {
        }
    const int reset = sqlite3_reset(m_statement);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw std::runtime_error(std::string("raw step: ") + sqlite3_errmsg(m_db));
    if (reset != SQLITE_OK)
        throw std::runtime_error(std::string("raw step: ") + sqlite3_errmsg(m_db));
    return first;
}

} // namespace raw
