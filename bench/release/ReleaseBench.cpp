// The release detail screen of one purchase order with 2,000 slaughter-lot price lines: opening it
// (creation, the payment-form check, the item and lot-price statements, the grouped grid) and
// releasing 500 ticked lines, each beside the raw SQLite work it stands for on the same connection.
// Targets: opening at most 1.15 times its raw work, the release at most 1.10 times its raw work.

#include "RatioReporter.h"
#include "RawSql.h"
#include "RawSteps.h"
#include "ScreenSetup.h"
#include "TurnTimes.h"

#include "platform/controls/SpeedButton.h"
#include "platform/data/Query.h"
#include "platform/grid/GridBandedTableView.h"
#include "platform/grid/GridDataController.h"
#include "release/U_LiberacaoCotaOC.h"
#include "release/U_LiberacaoCotaOCDetalhe.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

constexpr int TickEvery = 4; // 500 of the 2,000 lines
constexpr const char* Justificativa = "Acordo com o pecuarista";
constexpr double Preco = 330.0;

const std::string Confirmacao = "Confirma a liberação de preços para os itens selecionados?";
const std::string OrdemCompra = "ID_ORDEM_COMPRA_GADO";

std::int64_t ordem(const ScreenSetup& setup) {
    return static_cast<std::int64_t>(setup.ordem());
}

// The screen's statements in the engine's own SQLite text, prepared once on the screen's connection:
// what the raw side steps. They go before the connection does.
struct RawScreen {
    bench::RawStatement formaPagamento;
    bench::RawStatement itens;
    bench::RawStatement loteAbatePreco;
    bench::RawStatement gerarLiberacaoPrecoLote;
    bench::RawStatement atualizaItem;

    static std::string statement(const char* name) {
        return platform::data::Query::sqlFromFile(
                   QStringLiteral(":/release/sql/%1.sql").arg(QLatin1String(name)))
            .join(u'\n')
            .toStdString();
    }

    explicit RawScreen(ScreenSetup& setup)
        : formaPagamento(setup.raw(), statement("Q_FormaPagamento"))
        , itens(setup.raw(), statement("Q_Itens"))
        , loteAbatePreco(setup.raw(), statement("Q_LoteAbatePreco"))
        , gerarLiberacaoPrecoLote(setup.raw(), statement("Q_GerarLiberacaoPrecoLote"))
        , atualizaItem(setup.raw(), statement("Q_AtualizaItem")) {
        const double id = static_cast<double>(setup.ordem());
        formaPagamento.bind(OrdemCompra, id);
        itens.bind(OrdemCompra, id);
        // The cash quota price, as the order pays cash only.
        loteAbatePreco.bind(OrdemCompra, id).bind("PRECO_VISTA", 1.0);
        atualizaItem.bind(OrdemCompra, id);
    }
};

std::unique_ptr<RawScreen> g_rawScreen;

RawScreen& rawScreen(ScreenSetup& setup) {
    if (!g_rawScreen)
        g_rawScreen = std::make_unique<RawScreen>(setup);
    return *g_rawScreen;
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

// Each timed step is a function of its own, kept out of line, so that an instruction profile can be
// limited to it (valgrind --tool=callgrind --toggle-collect='*openDetail*').
[[gnu::noinline]] std::unique_ptr<TF_LiberacaoCotaOCDetalhe> openDetail(ScreenSetup& setup) {
    auto detalhe = std::make_unique<TF_LiberacaoCotaOCDetalhe>(setup.list(), &setup.list());
    detalhe->showNonModal();
    return detalhe;
}

[[gnu::noinline]] int openDetailRaw(RawScreen& raw) {
    raw.formaPagamento.readEveryCell();
    raw.itens.readEveryCell();
    return raw.loteAbatePreco.readEveryCell();
}

// The screen's open and its raw statements in turn.
void BM_OpenDetail(benchmark::State& state) {
    try {
        ScreenSetup& setup = ScreenSetup::instance();
        RawScreen& raw = rawScreen(setup);
        bench::TurnTimes times;
        int lotLines = 0;
        for (auto _ : state) {
            std::unique_ptr<TF_LiberacaoCotaOCDetalhe> detalhe =
                times.screen([&] { return openDetail(setup); });
            state.PauseTiming();
            requireReadyScreen(*detalhe);
            detalhe.reset();
            QCoreApplication::processEvents();
            state.ResumeTiming();
            lotLines = times.raw([&] { return openDetailRaw(raw); });
        }
        if (!setup.boxes().takeTexts().empty())
            state.SkipWithError("a message box showed while the screen opened");
        if (lotLines != ScreenSetup::Lots * ScreenSetup::LinesPerLot)
            state.SkipWithError("the raw lot statement does not give every line");
        times.report(state);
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

[[gnu::noinline]] void release(TF_LiberacaoCotaOCDetalhe& detalhe) {
    detalhe.btnLiberar->click();
}

// What the release stands for in SQLite: the release block's statement stepped once per ticked line
// (the sequence's next value, the user and the server's day taken inside it, as the screen's
// statement has them) in one BEGIN IMMEDIATE ... COMMIT, then the lot statement read to the last
// cell, then the item's update with 'A', since 1,500 lines are left without a release. The
// confirmation, the walk over the grid, locating each line, rebuilding the grid and the list row are
// the screen's own.
[[gnu::noinline]] void releaseRaw(ScreenSetup& setup, RawScreen& raw) {
    sqlite3* db = setup.raw();
    raw::Statement(db, "BEGIN IMMEDIATE").run();
    for (size_t i = 0; i < setup.linhas().size(); i += TickEvery)
        raw.gerarLiberacaoPrecoLote.bind("ID_LOTE_ABATE_PRECO", static_cast<double>(setup.linhas()[i]))
            .bind("PRECO_ANTERIOR", 0.0)
            .bind("PRECO_LIBERADO", Preco)
            .bind("JUSTIFICATIVA", std::string(Justificativa))
            .run();
    raw::Statement(db, "COMMIT").run();
    raw.loteAbatePreco.readEveryCell();
    raw.atualizaItem.bind("SITUACAO", std::string("A")).run();
}

// The screen's release and its raw work in turn, each from the same lines without a release. Each side
// must leave the rows it stands for.
void BM_Release(benchmark::State& state) {
    try {
        ScreenSetup& setup = ScreenSetup::instance();
        RawScreen& raw = rawScreen(setup);
        std::unique_ptr<TF_LiberacaoCotaOCDetalhe> detalhe = openDetail(setup);
        bench::TurnTimes times;
        bool screenChecked = false;
        for (auto _ : state) {
            state.PauseTiming();
            setup.undoReleases();
            detalhe->Q_LoteAbatePreco->close();
            detalhe->Q_LoteAbatePreco->open();
            tickLines(*detalhe, setup.linhas());
            QCoreApplication::processEvents();
            state.ResumeTiming();

            times.screen([&] { release(*detalhe); });

            state.PauseTiming();
            if (!screenChecked) {
                requireReleased(setup, state);
                screenChecked = true;
            }
            setup.undoReleases();
            state.ResumeTiming();

            times.raw([&] { releaseRaw(setup, raw); });
        }
        for (const std::string& text : setup.boxes().takeTexts())
            if (text != Confirmacao)
                state.SkipWithError(("the release showed: " + text).c_str());
        requireReleased(setup, state);
        times.report(state);
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

BENCHMARK(BM_OpenDetail)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Release)->Unit(benchmark::kMillisecond);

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
        bench::printBaseline(
            "detail open: the payment-form, item and lot-price statements in the engine's own "
            "SQLite text, prepared once on the screen's connection, every cell read by type");
        bench::printBaseline(
            "release: the release block's statement stepped for 500 lines in one transaction, "
            "the lot-price statement read again, the item's update; the engine's own text");
        bench::RatioReporter times;
        benchmark::RunSpecifiedBenchmarks(&times);
        g_rawScreen.reset();
        ScreenSetup::shutdown();
        times.printCounterRatio("detail open / its raw statements", "BM_OpenDetail", "screen", "raw", 1.15);
        times.printCounterRatio("release of 500 lines / its raw work", "BM_Release", "screen", "raw", 1.10);
    }
    benchmark::Shutdown();
    return 0;
}
