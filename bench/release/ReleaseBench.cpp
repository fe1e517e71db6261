// The release detail screen of one purchase order with 2,000 slaughter-lot price lines: opening it
// (creation, the payment-form check, the item and lot-price statements, the grouped grid) and
// releasing 500 ticked lines, each beside the raw SQLite work it stands for on the same connection.
// Targets: opening at most 1.5 times its raw work, the release at most 1.3 times its raw work.

#include "RawSql.h"
#include "RawStatements.h"
#include "ScreenSetup.h"

#include "platform/controls/SpeedButton.h"
#include "platform/data/Query.h"
#include "platform/grid/GridBandedTableView.h"
#include "platform/grid/GridDataController.h"
#include "release/U_LiberacaoCotaOC.h"
#include "release/U_LiberacaoCotaOCDetalhe.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

constexpr int TickEvery = 4; // 500 of the 2,000 lines
constexpr const char* Sequencia = "ORVAN_PEC.SQ_LOTE_ABATE_PRECO_LIBERADO";
constexpr const char* Justificativa = "Acordo com o pecuarista";
constexpr double Preco = 330.0;

const std::string Confirmacao = "Confirma a liberação de preços para os itens selecionados?";
const std::string OrdemCompra = "ID_ORDEM_COMPRA_GADO";

std::int64_t ordem(const ScreenSetup& setup) {
    return static_cast<std::int64_t>(setup.ordem());
}

// The cash quota price, as the order pays cash only.
int readLotLines(ScreenSetup& setup) {
    return raw::Statement(setup.raw(), raw::loteAbatePreco)
        .bind(OrdemCompra, ordem(setup))
        .bind("PRECO_VISTA", std::int64_t{1})
        .readAll();
}

// The shown screen's lot grid must hold every line under its lot and weight-type group rows, or the
// benchmark measures a screen that skipped its work.
void requireReadyScreen(TF_LiberacaoCotaOCDetalhe& detalhe) {
    const int lines = ScreenSetup::Lots * ScreenSetup::LinesPerLot;
    const auto& rows = detalhe.grdPrecoLoteDBBandedTableView1->dataController();
    const int groups = ScreenSetup::Lots * 3; // a lot, then its two weight types
    if (detalhe.Q_LoteAbatePreco->recordCount() != lines || rows.dataRowCount() != lines ||
        rows.rowCount() != lines + groups)
        throw std::runtime_error("the lot grid is not built: " + std::to_string(rows.rowCount()) + " rows");
}

std::unique_ptr<TF_LiberacaoCotaOCDetalhe> openDetail(ScreenSetup& setup) {
    auto detalhe = std::make_unique<TF_LiberacaoCotaOCDetalhe>(setup.list(), &setup.list());
    detalhe->showNonModal();
    return detalhe;
}

void BM_OpenDetail(benchmark::State& state) {
    try {
        ScreenSetup& setup = ScreenSetup::instance();
        for (auto _ : state) {
            std::unique_ptr<TF_LiberacaoCotaOCDetalhe> detalhe = openDetail(setup);
            state.PauseTiming();
            requireReadyScreen(*detalhe);
            detalhe.reset();
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
        if (!setup.boxes().takeTexts().empty())
            state.SkipWithError("a message box showed while the screen opened");
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

bool sameValue(const engine::Value& a, const engine::Value& b) {
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    if (a.type() == engine::Value::Type::Number || b.type() == engine::Value::Type::Number)
        return std::abs(a.number() - b.number()) <= 1e-9 * std::max(1.0, std::abs(a.number()));
    return a.text() == b.text();
}

void requireSameResult(const std::string& where, const raw::Table& table, const engine::ResultSet& screen) {
    if (table.columns != screen.columns)
        throw std::runtime_error(where + " has other columns");
    if (table.rows.size() != screen.rows.size())
        throw std::runtime_error(where + " gives " + std::to_string(table.rows.size()) + " rows, not " +
                                 std::to_string(screen.rows.size()));
    for (size_t row = 0; row < table.rows.size(); ++row)
        for (size_t column = 0; column < table.columns.size(); ++column)
            if (!sameValue(table.rows[row][column], screen.rows[row][column]))
                throw std::runtime_error(where + " differs in " + table.columns[column] + " of row " +
                                         std::to_string(row) + ": " + table.rows[row][column].text() +
                                         " against " + screen.rows[row][column].text());
}

// A slip in a hand translation could make the baseline cheaper than the screen's work without anyone
// noticing, so each raw text must give its screen statement's columns and values, run once through
// the engine from the very file the screen loads.
void requireRawMatchesScreen(ScreenSetup& setup) {
    static bool checked = false;
    if (checked)
        return;
    struct Pair {
        const char* statement;
        const char* raw;
    };
    const Pair pairs[] = {
        {"Q_FormaPagamento", raw::formaPagamento},
        {"Q_Itens", raw::itens},
        {"Q_LoteAbatePreco", raw::loteAbatePreco},
    };
    for (const Pair& pair : pairs) {
        const std::string oracle =
            platform::data::Query::sqlFromFile(QStringLiteral(":/release/sql/%1.sql").arg(pair.statement))
                .join(u'\n')
                .toStdString();
        engine::Params params;
        raw::Statement statement(setup.raw(), pair.raw);
        for (const std::string& name : setup.host().parameterNames(oracle)) {
            const std::int64_t value = name == "PRECO_VISTA" ? 1 : ordem(setup);
            params.set(name, value);
            statement.bind(name, value);
        }
        requireSameResult(std::string("the raw text of ") + pair.statement, statement.fetchAll(),
                          setup.host().fetchAll(oracle, params));
    }
    checked = true;
}

void BM_OpenDetailRaw(benchmark::State& state) {
    try {
        ScreenSetup& setup = ScreenSetup::instance();
        requireRawMatchesScreen(setup);
        int lotLines = 0;
        for (auto _ : state) {
            raw::Statement(setup.raw(), raw::formaPagamento).bind(OrdemCompra, ordem(setup)).readAll();
            raw::Statement(setup.raw(), raw::itens).bind(OrdemCompra, ordem(setup)).readAll();
            lotLines = readLotLines(setup);
        }
        if (lotLines != ScreenSetup::Lots * ScreenSetup::LinesPerLot)
            state.SkipWithError("the raw lot statement does not give every line");
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

// As the operator does it in the grid: the line is made current, ticked, priced and justified.
void tickLines(TF_LiberacaoCotaOCDetalhe& detalhe, const std::vector<long long>& linhas) {
    platform::data::Query& lote = *detalhe.Q_LoteAbatePreco;
    for (size_t i = 0; i < linhas.size(); i += TickEvery) {
        if (!lote.locate(QStringLiteral("ID_LOTE_ABATE_PRECO"), static_cast<double>(linhas[i])))
            throw std::runtime_error("a price line is not shown");
        lote.edit();
        lote.fieldByName(QStringLiteral("SELECIONADO")).setValue(1);
        lote.fieldByName(QStringLiteral("PRECO_LIBERADO")).setValue(Preco);
        lote.fieldByName(QStringLiteral("JUSTIFICATIVA")).setValue(QString::fromUtf8(Justificativa));
        lote.post();
    }
}

long long ticked(const ScreenSetup& setup) {
    return static_cast<long long>((setup.linhas().size() + TickEvery - 1) / TickEvery);
}

// Both sides must leave the same rows behind: one per ticked line, as the screen writes it, and the
// item still awaiting the lines left without a release.
void requireReleased(ScreenSetup& setup, benchmark::State& state) {
    const std::int64_t stored =
        raw::Statement(
            setup.raw(),
            "SELECT COUNT(*) FROM ORVAN_PEC__LOTE_ABATE_PRECO_LIBERADO "
            "WHERE PRECO_ANTERIOR = 0 AND PRECO_LIBERADO = :PRECO AND USUARIO_LIBERACAO = :USUARIO "
            "AND DATA_LIBERACAO = :DIA AND JUSTIFICATIVA = :JUSTIFICATIVA AND (SELECT SITUACAO FROM "
            "ORVAN_PEC__ITEM_ORDEM_COMPRA_GADO WHERE ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO) = 'A'")
            .bind("PRECO", Preco)
            .bind("USUARIO", setup.usuario())
            .bind("DIA", setup.hoje())
            .bind("JUSTIFICATIVA", std::string(Justificativa))
            .bind(OrdemCompra, ordem(setup))
            .run();
    if (stored != ticked(setup))
        state.SkipWithError(
            ("the release stored " + std::to_string(stored) + " of the expected rows").c_str());
}

void BM_Release(benchmark::State& state) {
    try {
        ScreenSetup& setup = ScreenSetup::instance();
        std::unique_ptr<TF_LiberacaoCotaOCDetalhe> detalhe = openDetail(setup);
        for (auto _ : state) {
            state.PauseTiming();
            setup.undoReleases();
            detalhe->Q_LoteAbatePreco->close();
            detalhe->Q_LoteAbatePreco->open();
            tickLines(*detalhe, setup.linhas());
            QCoreApplication::processEvents();
            state.ResumeTiming();

            detalhe->btnLiberar->click();
        }
        for (const std::string& text : setup.boxes().takeTexts())
            if (text != Confirmacao)
                state.SkipWithError(("the release showed: " + text).c_str());
        requireReleased(setup, state);
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

// What the release stands for in SQLite: 500 times the sequence step (UPDATE ... RETURNING) and the
// INSERT of the release row, in one BEGIN IMMEDIATE ... COMMIT, both prepared once per release, the
// login and the server's day bound as values where the screen's statement has the server compute
// trim(user) and trunc(sysdate); then the lot statement prepared and read to the last column; then the
// item's UPDATE on its own, with 'A' since 1,500 lines are left without a release. The confirmation,
// the walk over the grid, locating each line, rebuilding the grid and the list row are the screen's own.
void BM_ReleaseRaw(benchmark::State& state) {
    try {
        ScreenSetup& setup = ScreenSetup::instance();
        requireRawMatchesScreen(setup);
        sqlite3* db = setup.raw();
        for (auto _ : state) {
            state.PauseTiming();
            setup.undoReleases();
            state.ResumeTiming();

            raw::Statement(db, "BEGIN IMMEDIATE").run();
            {
                raw::Statement proximo(db, raw::proximoValor);
                raw::Statement insere(db, raw::insereLiberacao);
                for (size_t i = 0; i < setup.linhas().size(); i += TickEvery) {
                    const std::int64_t chave = proximo.bind("SEQUENCIA", std::string(Sequencia)).run();
                    insere.bind("CHAVE", chave)
                        .bind("ID_LOTE_ABATE_PRECO", static_cast<std::int64_t>(setup.linhas()[i]))
                        .bind("PRECO_LIBERADO", Preco)
                        .bind("USUARIO", setup.usuario())
                        .bind("DIA", setup.hoje())
                        .bind("JUSTIFICATIVA", std::string(Justificativa))
                        .run();
                }
            }
            raw::Statement(db, "COMMIT").run();
            readLotLines(setup);
            raw::Statement(db, raw::atualizaItem)
                .bind("SITUACAO", std::string("A"))
                .bind(OrdemCompra, ordem(setup))
                .run();
        }
        requireReleased(setup, state);
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

BENCHMARK(BM_OpenDetail)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenDetailRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Release)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReleaseRaw)->Unit(benchmark::kMillisecond);

// Keeps the time of each benchmark (the median when repetitions are asked for) for the ratios.
class TimeKeeper : public benchmark::ConsoleReporter {
public:
    struct Times {
        double cpu = 0;
        double real = 0;
    };

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const bool single =
                run.run_type == Run::RT_Iteration && !m_times.contains(run.run_name.function_name);
            if (!run.error_occurred && (single || run.aggregate_name == "median"))
                m_times[run.run_name.function_name] = {run.GetAdjustedCPUTime(), run.GetAdjustedRealTime()};
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void printRatio(const char* what, const std::string& screen, const std::string& raw,
                    double target) const {
        const auto s = m_times.find(screen);
        const auto r = m_times.find(raw);
        if (s == m_times.end() || r == m_times.end())
            return; // a filter or a failure left one side out
        std::printf("%s over its raw work: %.2f CPU, %.2f wall (target: at most %.2f)\n", what,
                    s->second.cpu / r->second.cpu, s->second.real / r->second.real, target);
    }

private:
    std::map<std::string, Times> m_times;
};

QtMessageHandler g_qtMessages = nullptr;

// The offscreen platform says on every shown window that it cannot raise it; that says nothing
// about the benchmark and would bury its table.
void quietPlatform(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith(QStringLiteral("This plugin does not support")))
        return;
    if (g_qtMessages != nullptr)
        g_qtMessages(type, context, message);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The screens are real widgets; they must never need a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    g_qtMessages = qInstallMessageHandler(quietPlatform);
    {
        QApplication application(argc, argv);
        TimeKeeper times;
        benchmark::RunSpecifiedBenchmarks(&times);
        ScreenSetup::shutdown();
        times.printRatio("detail screen opening", "BM_OpenDetail", "BM_OpenDetailRaw", 1.5);
        times.printRatio("release of 500 lines", "BM_Release", "BM_ReleaseRaw", 1.3);
    }
    benchmark::Shutdown();
    return 0;
}
