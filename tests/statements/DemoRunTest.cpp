/*
 * Runs the SQL statement files of the screens against a demo database, to prove that they execute
 * there at all; what they mean is left to narrower tests. A table maps a file path to a function
 * that builds its parameters, a flag for required rows and optional text to append. One test
 * compares the table's keys with the files on disk, and the other creates the demo, looks up a few
 * facts in it and executes the entries on a single connection. Because they share that connection,
 * what one statement changes is there for the ones after it.
 */
#include "StatementDatabase.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace statements {
namespace {

// What the demo gives the statements to work on.
struct DemoFacts {
    // Filled from the database helper's server date, so that it matches the day the demo gives its
    // current orders.
    engine::Value today;
    engine::Value ordem;      // an order of company 1 slaughtered today, with items and lots
    engine::Value linhaLivre; // a price line without a release
};

// How to run one statement file. The constructor is not explicit and has defaults, which lets
// table entries be as short as {none} for a statement without parameters whose rows are not
// checked.
struct DemoRun {
    DemoRun(std::function<engine::Params(const DemoFacts&)> p, bool rows = false, std::string text = {})
        : params(std::move(p))
        , returnsRows(rows)
        , appended(std::move(text)) {}

    // A function and not ready-made parameters, because the table is built without the demo, while
    // the order and price line are known only once it exists.
    std::function<engine::Params(const DemoFacts&)> params;
    bool returnsRows;     // the demo holds rows this statement must find
    std::string appended; // text the screen appends to the file before running it
};

// For statements that bind nothing.
engine::Params none(const DemoFacts&) {
    return {};
}

// One entry per statement file of the screens. A file on disk without an entry fails the coverage
// check below, so a new statement cannot go unrun.
const std::map<std::string, DemoRun>& demoRuns() {
    // Built on the first call and kept, so both tests see the same table. The map sorts by path,
    // and that is the order of execution, not the order written here: data, then errors, then
    // release. Q_ExcluiLiberacao.sql, for example, runs before Q_GerarLiberacao.sql although both
    // are given the same order.
    static const std::map<std::string, DemoRun> runs = {
        {"release/sql/Q_Empresa.sql", {none, true}},
        {"release/sql/Q_Parametro.sql",
         {[](const DemoFacts&) { return engine::Params().set("CODIGO_EMPRESA", 1); }, true}},
        {"release/sql/Q_Principal.sql",
         {[](const DemoFacts& f) {
              return engine::Params().set("DATA_ABATE", f.today).set("CODIGO_EMPRESA", 1);
          },
          true}},
        {"release/sql/Q_FormaPagamento.sql",
         {[](const DemoFacts& f) { return engine::Params().set("id_ordem_compra_gado", f.ordem); }, true}},
        {"release/sql/Q_Itens.sql",
         {[](const DemoFacts& f) { return engine::Params().set("ID_ORDEM_COMPRA_GADO", f.ordem); }, true}},
        {"release/sql/Q_LoteAbatePreco.sql",
         {[](const DemoFacts& f) {
              return engine::Params().set("ID_ORDEM_COMPRA_GADO", f.ordem).set("preco_vista", 1);
          },
          true}},
        {"release/sql/Q_Transacao.sql", {none, true}},
        {"release/sql/Q_GerarLiberacaoPrecoLote.sql", {[](const DemoFacts& f) {
             // Uses the price line picked for having no release yet, so this statement does not
             // meet an existing one.
             return engine::Params()
                 .set("ID_LOTE_ABATE_PRECO", f.linhaLivre)
                 .set("PRECO_ANTERIOR", 0)
                 .set("PRECO_LIBERADO", 333.5)
                 .set("JUSTIFICATIVA", "Execução de demonstração");
         }}},
        {"release/sql/Q_ExcluiLiberacao.sql", {[](const DemoFacts& f) {
             return engine::Params()
                 .set("ID_ORDEM_COMPRA_GADO", f.ordem)
                 .set("ID_ESPECIE_GADO", 1)
                 .set("VALOR_ARROBA", 300)
                 .set("ID_ITEM_ORDEM_COMPRA_GADO", -1);
         }}},
        {"release/sql/Q_GerarLiberacao.sql", {[](const DemoFacts& f) {
             return engine::Params()
                 .set("CODIGO_EMPRESA", 1)
                 .set("ID_ORDEM_COMPRA_GADO", f.ordem)
                 .set("ID_ESPECIE_GADO", 1)
                 .set("FORMA_PAGAMENTO", "VI")
                 .set("VALOR_ARROBA_ANTERIOR", 300)
                 .set("VALOR_ARROBA_LIBERADO", 310)
                 .set("DATA_VENCIMENTO", f.today)
                 .set("JUSTIFICATIVA", "Execução de demonstração")
                 .set("ID_ITEM_ORDEM_COMPRA_GADO", -1);
         }}},
        {"release/sql/Q_ExcluiLiberacaoPrecoLote.sql", {[](const DemoFacts& f) {
             // Runs ahead of Q_GerarLiberacaoPrecoLote.sql in path order, while the line still has
             // no release. Only that it executes is checked.
             return engine::Params().set("ID_LOTE_ABATE_PRECO", f.linhaLivre);
         }}},
        {"release/sql/Q_AtualizaItem.sql", {[](const DemoFacts& f) {
             return engine::Params().set("situacao", "A").set("id_ordem_compra_gado", f.ordem);
         }}},
        {"errors/sql/Q_MensagemErro.sql",
         {[](const DemoFacts&) { return engine::Params().set("1", "ORA-00001: unique constraint violated"); },
          true}},
        {"errors/sql/GravaInconsistencia.sql", {none}},
        {"errors/sql/Q_Inconsistencia.sql", {none}},
        {"errors/sql/ZeraInconsistencia.sql", {none}},
        {"data/sql/SetRole.sql", {none, false, std::string(" ") + StatementDatabase::rolePassword}},
        {"data/sql/SetNlsParameters.sql", {none}},
        {"data/sql/SetEmpresa.sql", {[](const DemoFacts&) {
             // This entry sorts after EmpresaAtual.sql and NomeEmpresa.sql, so those two must find
             // their rows without its help.
             return engine::Params().set("empresa", 1.0);
         }}},
        {"data/sql/EmpresaAtual.sql", {none, true}},
        {"data/sql/NomeEmpresa.sql",
         {[](const DemoFacts&) { return engine::Params().set("empresa", 1.0); }, true}},
        {"data/sql/DataHoraServidor.sql", {none, true}},
        {"data/sql/LeParametrosSessao.sql", {none}},
        {"data/sql/ApagaParametrosSessao.sql", {none}},
    };
    return runs;
}

TEST(StatementFiles, EveryFileOnDiskHasADemoRun) {
    // The map hands out its keys sorted, and the comparison covers order as well as content, so
    // statementFiles() has to list the paths in the same order. A file missing from the table and
    // an entry whose file is gone both fail.
    std::vector<std::string> listed;
    for (const auto& [file, run] : demoRuns())
        listed.push_back(file);
    EXPECT_EQ(statementFiles(), listed)
        << "add the new statement to demoRuns() and give it a test of its meaning";
}

// Every file once on the demo database: a statement the schema or the adapter cannot run fails
// here with the database's text, whatever the narrower tests cover.
TEST(StatementFiles, EveryFileRunsOnTheDemoDatabase) {
    // The fixed seed is passed to the demo so that a failure can be repeated with the same
    // options.
    StatementDatabase database;
    suite_db::DemoOptions options;
    options.seed = 3;
    database.createDemo(options);
    const engine::Connection connection = database.connect();

    DemoFacts facts;
    // The server date arrives as ISO text and is parsed into a date value, which is what the date
    // parameters bind.
    engine::DateTime today;
    engine::DateTime::parseIso(suite_db::serverDate(), today);
    facts.today = today;
    // MIN without GROUP BY gives exactly one row even when nothing matches, so at(0) finds a cell
    // and a missing order shows up as null. The join with LOTE_ABATE makes sure the chosen order
    // has lots.
    facts.ordem = connection
                      .fetchAll("SELECT MIN(LA.ID_ORDEM_COMPRA_GADO) FROM ORVAN_PEC.LOTE_ABATE LA, "
                                "ORVAN_PEC.ORDEM_COMPRA_GADO OC WHERE OC.ID_ORDEM_COMPRA_GADO = "
                                "LA.ID_ORDEM_COMPRA_GADO AND OC.CODIGO_EMPRESA = 1 AND OC.DATA_ABATE = :HOJE",
                                engine::Params().set("HOJE", facts.today))
                      .rows.at(0)
                      .at(0);
    // The lowest price line without a release, again null if the demo has none.
    facts.linhaLivre = connection
                           .fetchAll("SELECT MIN(L.ID_LOTE_ABATE_PRECO) FROM ORVAN_PEC.LOTE_ABATE_PRECO L "
                                     "WHERE NOT EXISTS (SELECT 1 FROM ORVAN_PEC.LOTE_ABATE_PRECO_LIBERADO LL "
                                     "WHERE LL.ID_LOTE_ABATE_PRECO = L.ID_LOTE_ABATE_PRECO)")
                           .rows.at(0)
                           .at(0);
    // Checked before the loop: with a null here the statements would still run but find nothing,
    // and the failures would point at the wrong place.
    ASSERT_FALSE(facts.ordem.isNull());
    ASSERT_FALSE(facts.linhaLivre.isNull());

    for (const auto& [file, run] : demoRuns()) {
        SCOPED_TRACE(file);
        // The try block is inside the loop, so a statement the database rejects is reported with
        // its file name and the remaining files still run.
        try {
            std::string text = statementText(file);
            // Trailing line breaks are cut first so that the appended text continues the last
            // line: "abc\r\n" becomes "abc" plus the text. If the file held only line breaks,
            // find_last_not_of returns npos, npos + 1 wraps to 0, and just the appended text is
            // left.
            if (!run.appended.empty())
                text = text.substr(0, text.find_last_not_of("\r\n") + 1) + run.appended;
            // Statements that return no rows also go through fetchAll; their result is simply not
            // looked at unless the entry asks for rows.
            const engine::ResultSet result = connection.fetchAll(text, run.params(facts));
            if (run.returnsRows) {
                EXPECT_FALSE(result.rows.empty()) << file << " found nothing on the demo";
            }
        } catch (const engine::Error& error) {
            ADD_FAILURE() << file << ": " << error.what();
        }
    }
}

} // namespace
} // namespace statements
