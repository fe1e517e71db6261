/*
 * Checks the statements behind the error dialog against a fresh database: one turns a raw database
 * error into a message for the operator, the others collect, list and clear accounting
 * inconsistencies. The second test is one sequence on a single connection, where notes are
 * registered first, become visible only after the recording statement has run, and vanish with the
 * clearing one. Its steps build on one another and cannot be reordered.
 */
#include "StatementDatabase.h"

#include <engine/Error.h>

#include <gtest/gtest.h>

namespace statements {
namespace {

// The raw text goes in as the parameter named "1"; the operator's message comes out as MENSAGEM.
TEST(ErrorHandlerStatements, MessageLookupTurnsTheRawTextIntoTheOperatorsMessage) {
    struct Case {
        const char* raw;
        const char* mensagem; // a prefix; "~" for null
    };
    // In turn: plain text passes unchanged, an application error loses its ORA-20001 prefix and
    // the stack line after it, and an unforeseen server error is replaced by a general sentence.
    const Case cases[] = {
        {"Informe uma Justificativa", "Informe uma Justificativa"},
        {"ORA-20001: Índice 9 não cadastrado.\nORA-06512: at line 1", "Índice 9 não cadastrado."},
        {"ORA-00942: table or view does not exist", "Ocorreu um erro não previsto no banco de dados."},
    };
    StatementDatabase database;
    database.create();
    const engine::Connection connection = database.connect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        const engine::ResultSet result =
            fetch(connection, "errors/sql/Q_MensagemErro.sql", engine::Params().set("1", c.raw));
        ASSERT_EQ(result.rows.size(), 1u);
        const std::string mensagem = cell(result, 0, "mensagem").text();
        // rfind with position 0 can match only at the start, which makes this a "starts with"
        // test.
        EXPECT_EQ(mensagem.rfind(c.mensagem, 0), 0u) << mensagem;
        EXPECT_EQ(mensagem.find("ORA-06512"), std::string::npos) << "no server stack for the operator";
    }
}

// The accounting path: what the failed accounting noted is recorded, listed by date and kind with the
// grid's short description beside the report's full one, and cleared again.
TEST(ErrorHandlerStatements, AccountingInconsistenciesAreRecordedListedAndCleared) {
    StatementDatabase database;
    database.create();
    const engine::Connection connection = database.connect();
    // Longer than the 250 characters the grid's description keeps, so the cut can be seen.
    const std::string longa(300, 'd');
    // Registers one note for company 1 with key 7 and document DOC; only date, kind and
    // description vary.
    const auto note = [&](const char* data, const char* especie, const std::string& descricao) {
        connection.execute(
            "begin ORVAN_FIS.PKG_INCONSISTENCIA_CONTABIL.REGISTRA_INCONSISTENCIA(1, :DATA, 7, "
            ":ESPECIE, 'DOC', :DESCRICAO); end;",
            engine::Params().set("DATA", data).set("ESPECIE", especie).set("DESCRICAO", descricao));
    };
    // Registered out of order on purpose: the later day comes first, and NFS precedes CTE on the
    // earlier day. The listing must sort by date and then by kind to give CTE, NFS, NFE.
    note("2024-05-11 08:00:00", "NFE", "segunda");
    note("2024-05-10 08:00:00", "NFS", longa);
    note("2024-05-10 08:00:00", "CTE", "primeira");
    try {
        // The failing call leaves a note of its own, which appears below as the fourth row, ZZZ
        // with document 123. The error must reach the caller as well.
        connection.execute("begin ORVAN_FIS.PKG_CTB_ONLINE.CONTABILIZA(1, 'ZZZ', '123', 9); end;");
        ADD_FAILURE() << "the stand-in's accounting always fails";
    } catch (const engine::Error& error) {
        EXPECT_NE(std::string(error.what()).find("CTB_ONLINE"), std::string::npos) << error.what();
    }
    EXPECT_TRUE(fetch(connection, "errors/sql/Q_Inconsistencia.sql").rows.empty()) << "nothing recorded yet";

    execute(connection, "errors/sql/GravaInconsistencia.sql");
    const engine::ResultSet listed = fetch(connection, "errors/sql/Q_Inconsistencia.sql");
    EXPECT_EQ(columnText(listed, "ESPECIE"), (std::vector<std::string>{"CTE", "NFS", "NFE", "ZZZ"}));
    // An ASSERT, because the checks below index rows up to 3.
    ASSERT_EQ(listed.rows.size(), 4u);
    EXPECT_EQ(cell(listed, 1, "DESCRICAO").text(), std::string(250, 'd'));
    EXPECT_EQ(cell(listed, 1, "DESCRICAO_ERRO").text(), longa);
    EXPECT_EQ(cell(listed, 1, "CODIGO_EMPRESA").text() + "|" + cell(listed, 1, "CHAVE").text() + "|" +
                  cell(listed, 1, "DOCUMENTO").text() + "|" + cell(listed, 1, "DATA").text(),
              "1|7|DOC|2024-05-10 08:00:00");
    EXPECT_EQ(cell(listed, 3, "DOCUMENTO").text(), "123");

    execute(connection, "errors/sql/ZeraInconsistencia.sql");
    EXPECT_TRUE(fetch(connection, "errors/sql/Q_Inconsistencia.sql").rows.empty());
    // Recording again after the clearing brings nothing back, so clearing must drop the registered
    // notes as well as the listed rows.
    execute(connection, "errors/sql/GravaInconsistencia.sql");
    EXPECT_TRUE(fetch(connection, "errors/sql/Q_Inconsistencia.sql").rows.empty())
        << "the notes are forgotten too";
}

} // namespace
} // namespace statements
