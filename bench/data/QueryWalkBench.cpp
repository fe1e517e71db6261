// Opening the slaughter-lot price statement into a query and reading every field of every row,
// beside raw SQLite stepping over the same translated statement on the same connection. The
// ratio of the two is the data-set layer's whole cost on the main path; the target is 1.2 at most.

#include "RatioReporter.h"
#include "RawSteps.h"

#include "platform/data/Database.h"
#include "platform/data/Query.h"

#include <engine/Connection.h>
#include <engine/ServerModule.h>
#include <engine/Settings.h>
#include <suite_db/SuiteDb.h>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDir>
#include <QTemporaryDir>

namespace {

constexpr const char* Alias = "BENCH";
constexpr const char* User = "LIBERADOR";
constexpr const char* Password = "Bench123";

// One demo database with a large order, one Data_Base connected to it, and that connection's
// SQLite handle for the raw side.
struct Setup {
    QTemporaryDir dir;
    platform::data::Database database;
    sqlite3* raw = nullptr;
    QStringList sql;
    double ordem = 0;

    Setup() {
        const std::string path = dir.filePath(QStringLiteral("bench.db")).toStdString();
        suite_db::DemoOptions options;
        options.ordersPerDay = 1;
        options.linesPerLot = 400;
        options.password = Password;
        options.rolePassword = "BENCHROLE";
        suite_db::createDemo(path, options);
        suite_db::install();
        engine::registerServerModule({"bench-capture", [this](sqlite3* db) { raw = db; }, {}, {}});
        engine::Settings::instance().set("aliases", Alias, path);

        database.setDatabaseName(QStringLiteral("Data_Base"));
        database.setParams({QStringLiteral("SERVER NAME=") + Alias, QStringLiteral("USER NAME=") + User,
                            QStringLiteral("PASSWORD=") + Password});
        database.open();

        const QString source = qEnvironmentVariable("ORVAN_SOURCE_DIR", QStringLiteral(ORVAN_SOURCE_DIR));
        sql = platform::data::Query::sqlFromFile(
            QDir(source).filePath(QStringLiteral("release/sql/Q_LoteAbatePreco.sql")));
        const engine::ResultSet largest = database.connection().fetchAll(
            "SELECT LA.ID_ORDEM_COMPRA_GADO, COUNT(*) N FROM ORVAN_PEC.LOTE_ABATE_PRECO L, "
            "ORVAN_PEC.LOTE_ABATE LA "
            "WHERE L.ID_LOTE_ABATE = LA.ID_LOTE_ABATE GROUP BY LA.ID_ORDEM_COMPRA_GADO ORDER BY N DESC");
        ordem = largest.rows.at(0).at(0).number();
    }

    static Setup& instance() {
        static Setup setup;
        return setup;
    }
};

// Each timed step is a function of its own, kept out of line, so that an instruction profile can be
// limited to it (valgrind --tool=callgrind --toggle-collect='*openAndWalk*').
[[gnu::noinline]] std::int64_t openAndWalk(platform::data::Query& query) {
    std::int64_t rows = 0;
    query.open();
    for (query.first(); !query.eof(); query.next()) {
        for (int i = 0; i < query.fieldCount(); ++i)
            benchmark::DoNotOptimize(query.field(i).value());
        ++rows;
    }
    query.close();
    return rows;
}

[[gnu::noinline]] std::int64_t rawWalk(bench::RawStatement& statement) {
    return statement.readEveryCell();
}

void BM_QueryOpenAndWalk(benchmark::State& state) {
    Setup& setup = Setup::instance();
    platform::data::Query query;
    query.setDatabaseName(QStringLiteral("Data_Base"));
    query.setSql(setup.sql);
    query.paramByName(QStringLiteral("ID_ORDEM_COMPRA_GADO")).setAsFloat(setup.ordem);
    query.paramByName(QStringLiteral("preco_vista")).setAsFloat(1);
    std::int64_t rows = 0;
    for (auto _ : state)
        rows += openAndWalk(query);
    state.counters["rows"] =
        benchmark::Counter(static_cast<double>(rows) / static_cast<double>(state.iterations()));
}

void BM_RawSqliteStep(benchmark::State& state) {
    Setup& setup = Setup::instance();
    bench::RawStatement statement(setup.raw, setup.sql.join(u'\n').toStdString());
    statement.bind("ID_ORDEM_COMPRA_GADO", setup.ordem).bind("PRECO_VISTA", 1.0);
    std::int64_t rows = 0;
    for (auto _ : state)
        rows += rawWalk(statement);
    state.counters["rows"] =
        benchmark::Counter(static_cast<double>(rows) / static_cast<double>(state.iterations()));
}

// The engine alone (no data set): shows how the query's time splits between the two layers.
void BM_EngineCursorWalk(benchmark::State& state) {
    Setup& setup = Setup::instance();
    const std::string sql = setup.sql.join(u'\n').toStdString();
    engine::Params params;
    params.set("ID_ORDEM_COMPRA_GADO", setup.ordem);
    params.set("preco_vista", 1);
    std::int64_t rows = 0;
    for (auto _ : state) {
        engine::Cursor cursor = setup.database.connection().query(sql, params);
        const int columns = cursor.columnCount();
        while (cursor.next()) {
            for (int c = 0; c < columns; ++c)
                benchmark::DoNotOptimize(cursor.value(c));
            ++rows;
        }
    }
    state.counters["rows"] =
        benchmark::Counter(static_cast<double>(rows) / static_cast<double>(state.iterations()));
}

BENCHMARK(BM_QueryOpenAndWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineCursorWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSqliteStep)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bench::printBaseline("the lot-price statement in the engine's own SQLite text, stepped on the query's "
                         "connection, every cell read by type");
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("lot-price query opened and every field read / raw steps", "BM_QueryOpenAndWalk",
                        "BM_RawSqliteStep", 1.20);
    benchmark::Shutdown();
    return 0;
}
