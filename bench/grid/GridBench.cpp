// Building the grouped, banded view of the lot-price lines over many records, beside fetching those
// records into the dataset; and scrolling, which must cost the same whatever the size of the dataset.
// Both sides of the ratio are this thread's processor time, so other work on the machine leaves it be.
#include "RatioReporter.h"

#include "platform/data/DataSource.h"
#include "platform/data/Database.h"
#include "platform/data/Query.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridBand.h"
#include "platform/grid/GridBandedTableView.h"
#include "platform/grid/GridColumn.h"

#include <engine/Settings.h>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QScrollBar>
#include <QTemporaryDir>

#include <ctime>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

// Only the calling thread is counted, and only differences between two readings mean anything. A
// reading of 2 s and 500,000,000 ns gives 2.5.
double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The order matters: buildView works out each column's band from its position here. Each name must
// also be a column of the LINHA table created below.
const char* const kColumns[] = {"SELECIONADO",    "ESPECIE_PESAGEM", "CLASSIFICACAO",  "QUANTIDADE",
                                "PESO",           "PESO_LIQUIDO",    "VALOR_UNITARIO", "TOTAL",
                                "PRECO_LIBERADO", "JUSTIFICATIVA"};

// A database file of price lines: 40 lots, each with dead- and live-weight lines.
class LinesDatabase {
public:
    // Fills the file over a plain SQLite connection and closes it before the query is set up, so
    // the fetch later reads committed rows through a connection of its own.
    explicit LinesDatabase(int lines) {
        m_path = m_dir.filePath(QStringLiteral("bench.db")).toStdString();
        // The alias is the link between file and platform: SERVER NAME=BENCH below refers to it.
        engine::Settings::instance().set("aliases", "BENCH", m_path);
        sqlite3* db = nullptr;
        sqlite3_open(m_path.c_str(), &db);
        // The batch ends with BEGIN, so all the inserts share one transaction. Without it each row
        // would be committed by itself, which is far slower on a file.
        sqlite3_exec(
            db,
            "CREATE TABLE LINHA (ID NUMBER, NUMERO_LOTE NUMBER, TIPO_PESO VARCHAR2(5), SELECIONADO NUMBER,"
            " ESPECIE_PESAGEM VARCHAR2(30), CLASSIFICACAO VARCHAR2(30), QUANTIDADE NUMBER, PESO NUMBER,"
            " PESO_LIQUIDO NUMBER, VALOR_UNITARIO NUMBER, TOTAL NUMBER, PRECO_LIBERADO NUMBER,"
            " JUSTIFICATIVA VARCHAR2(200)); BEGIN;",
            nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO LINHA VALUES (?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, NULL, NULL)", -1,
                           &insert, nullptr);
        for (int id = 1; id <= lines; ++id) {
            sqlite3_bind_int(insert, 1, id);
            // 7919 % 40 is 39, so the lot number steps down by one per record: id 1 gives 1039, id
            // 2 gives 1038, id 40 gives 1000. Neighbouring records thus fall in different lots,
            // and grouping has to gather them. The product fits an int up to 271,181 lines.
            sqlite3_bind_int(insert, 2, 1000 + (id * 7919) % 40);
            // Ids 3, 6, 9 and so on are "Morto", the rest "Vivo". SQLITE_STATIC makes SQLite keep
            // the pointer without copying, which holds here because string literals live as long
            // as the program.
            sqlite3_bind_text(insert, 3, id % 3 ? "Vivo" : "Morto", -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 4, id % 2 ? "Boi" : "Vaca", -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 5, "Classificação padrão", -1, SQLITE_STATIC);
            sqlite3_bind_int(insert, 6, 1 + id % 30);
            sqlite3_bind_double(insert, 7, 450.0 + id % 97);
            sqlite3_bind_double(insert, 8, 240.0 + id % 53);
            sqlite3_bind_double(insert, 9, 19.5 + (id % 11) / 10.0);
            sqlite3_bind_double(insert, 10, 4800.0 + id % 1000);
            sqlite3_step(insert);
            // A stepped statement must be reset before it can be bound again. Old bindings survive
            // the reset, but every parameter is bound anew in each round.
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        // Closing with the transaction still open would roll the inserted rows back.
        sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        m_database.setDatabaseName(QStringLiteral("Data_Base"));
        m_database.setLoginPrompt(false);
        m_database.setParams({QStringLiteral("SERVER NAME=BENCH"), QStringLiteral("USER NAME=BENCH")});
        m_query.setDatabaseName(QStringLiteral("Data_Base"));
        m_query.setSql({QStringLiteral("SELECT * FROM LINHA ORDER BY ID")});
        m_source.setDataSet(&m_query);
    }

    platform::data::Query& query() { return m_query; }
    platform::data::DataSource& source() { return m_source; }

private:
    // Members are destroyed in reverse order, so source, query and database go before the folder
    // that holds their file. Keep the folder first.
    QTemporaryDir m_dir;
    std::string m_path;
    platform::data::Database m_database;
    platform::data::Query m_query;
    platform::data::DataSource m_source;
};

// The view keeps reading from the source, so the grid must go before the LinesDatabase does; both
// callers see to that.
std::unique_ptr<platform::grid::Grid> buildView(platform::data::DataSource& source) {
    auto grid = std::make_unique<platform::grid::Grid>(nullptr, QStringLiteral("grdPrecoLote"));
    grid->resize(1000, 400);
    auto* view = grid->addBandedTableView(QStringLiteral("grdPrecoLoteDBBandedTableView1"));
    view->setGroupByBoxVisible(false);
    view->addBand(QStringLiteral("Pesagem"));
    view->addBand(QStringLiteral("Nota Fiscal de Entrada"));
    view->addBand(QStringLiteral("Liberação"));
    // Lot is the outer group level and weight type the one nested in it.
    view->createColumn(QStringLiteral("NUMERO_LOTE"), QStringLiteral("Lote"))->setGroupIndex(0);
    view->createColumn(QStringLiteral("TIPO_PESO"), QStringLiteral("Peso"))->setGroupIndex(1);
    int position = 0;
    // With ten columns and three bands, position * 3 / 10 puts positions 0 to 3 in the first band,
    // 4 to 6 in the second and 7 to 9 in the third. The division must come last, as integer
    // division would otherwise lose the fraction.
    for (const char* field : kColumns)
        view->createColumn(QString::fromLatin1(field))->setBandIndex(position++ * 3 / std::size(kColumns));
    view->setDataSource(&source);
    // The first paint belongs to showing the view.
    view->viewport()->grab();
    return grid;
}

void BM_BuildGroupedView_vs_Fetch(benchmark::State& state) {
    LinesDatabase lines(static_cast<int>(state.range(0)));
    double fetchSeconds = 0;
    double viewSeconds = 0;
    for (auto _ : state) {
        const double start = cpuSeconds();
        lines.query().open();
        const double fetched = cpuSeconds();
        auto grid = buildView(lines.source());
        const double built = cpuSeconds();
        benchmark::DoNotOptimize(grid.get());
        // Both clock readings are already taken, so the teardown is not counted. The grid goes
        // first so that no view is attached when the query closes.
        grid.reset();
        lines.query().close();
        const double fetch = fetched - start;
        const double view = built - fetched;
        fetchSeconds += fetch;
        viewSeconds += view;
        // The time reported for the benchmark is the view's alone; the fetch shows up only in the
        // counters.
        state.SetIterationTime(view);
    }
    state.counters["fetch_ms"] = benchmark::Counter(fetchSeconds * 1000, benchmark::Counter::kAvgIterations);
    state.counters["view_ms"] = benchmark::Counter(viewSeconds * 1000, benchmark::Counter::kAvgIterations);
    // A ratio of the totals, not a mean of each iteration's ratio, so one odd short fetch weighs
    // little.
    state.counters["view/fetch"] = viewSeconds / fetchSeconds;
}
BENCHMARK(BM_BuildGroupedView_vs_Fetch)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

// One page down and its paint. Painting reads only the rows in sight, so the cost must not grow with
// the number of records.
void BM_ScrollOnePage(benchmark::State& state) {
    LinesDatabase lines(static_cast<int>(state.range(0)));
    lines.query().open();
    auto grid = buildView(lines.source());
    auto* view = static_cast<platform::grid::GridTableView*>(grid->view());
    QScrollBar* bar = view->verticalScrollBar();
    for (auto _ : state) {
        // Goes back to the top when a full page would pass the end: with a page step of 10 and a
        // maximum of 95, 80 goes to 90, then to 0. If everything fits on one page the bar stays at
        // 0.
        bar->setValue(bar->value() + bar->pageStep() > bar->maximum() ? 0 : bar->value() + bar->pageStep());
        // The grab paints at once into a pixmap, so the paint falls inside the timed iteration
        // instead of waiting for the event loop.
        benchmark::DoNotOptimize(view->viewport()->grab());
    }
}
BENCHMARK(BM_ScrollOnePage)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // Must come before the QApplication, which picks its platform plug-in when constructed. A
    // platform already chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::printBaseline("the query's open of the 10,000 lines: the statement stepped, every row kept in the "
                         "data set");
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const auto ratio = reporter.counter("BM_BuildGroupedView_vs_Fetch/10000", "view/fetch"))
        bench::printRatio("grouped, banded view built and painted / the fetch", *ratio, 0.75);
    benchmark::Shutdown();
    return 0;
}
