// Opening the slaughter-lot price statement into a query and reading every field of every row,
// beside raw SQLite stepping over the same translated statement on the same connection. The
// ratio of the two is the data-set layer's whole cost on the main path; the target is 1.2 at most.

#include "platform/data/Database.h"
#include "platform/data/Query.h"

#include <engine/Connection.h>
#include <engine/OracleDialect.h>
#include <engine/ServerModule.h>
#include <engine/Settings.h>
#include <suite_db/SuiteDb.h>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <stdexcept>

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

void BM_QueryOpenAndWalk(benchmark::State& state) {
    Setup& setup = Setup::instance();
    platform::data::Query query;
    query.setDatabaseName(QStringLiteral("Data_Base"));
    query.setSql(setup.sql);
    query.paramByName(QStringLiteral("ID_ORDEM_COMPRA_GADO")).setAsFloat(setup.ordem);
    query.paramByName(QStringLiteral("preco_vista")).setAsFloat(1);
    std::int64_t rows = 0;
    for (auto _ : state) {
        query.open();
        for (query.first(); !query.eof(); query.next()) {
            for (int i = 0; i < query.fieldCount(); ++i)
                benchmark::DoNotOptimize(query.field(i).value());
            ++rows;
        }
        query.close();
    }
    state.counters["rows"] =
        benchmark::Counter(static_cast<double>(rows) / static_cast<double>(state.iterations()));
}

void BM_RawSqliteStep(benchmark::State& state) {
    Setup& setup = Setup::instance();
    const auto translation = engine::OracleDialect::translate(setup.sql.join(u'\n').toStdString());
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(setup.raw, translation->statements.at(0).c_str(), -1, &statement, nullptr) !=
        SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(setup.raw));
    const std::map<std::string, double> values = {{"ID_ORDEM_COMPRA_GADO", setup.ordem}, {"PRECO_VISTA", 1}};
    for (int i = 1; i <= sqlite3_bind_parameter_count(statement); ++i) {
        QString name = QString::fromUtf8(sqlite3_bind_parameter_name(statement, i)).mid(1).toUpper();
        // Bound as the engine binds: whole numbers as integers, so that both sides get one plan.
        const double value = values.at(name.toStdString());
        if (value == static_cast<double>(static_cast<sqlite3_int64>(value)))
            sqlite3_bind_int64(statement, i, static_cast<sqlite3_int64>(value));
        else
            sqlite3_bind_double(statement, i, value);
    }
    std::int64_t rows = 0;
    for (auto _ : state) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const int columns = sqlite3_column_count(statement);
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(statement, c)) {
                case SQLITE_INTEGER:
                case SQLITE_FLOAT:
                    benchmark::DoNotOptimize(sqlite3_column_double(statement, c));
                    break;
                case SQLITE_TEXT:
                    benchmark::DoNotOptimize(sqlite3_column_text(statement, c));
                    break;
                default:
                    break;
                }
            }
            ++rows;
        }
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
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

// Keeps each benchmark's time per iteration so that the ratio can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // CPU time, and the median when repetitions are asked for: the other processes of a busy
    // machine would otherwise decide the figure.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !m_times.contains(run.run_name.function_name))
                m_times[run.run_name.function_name] = run.GetAdjustedCPUTime();
            else if (run.aggregate_name == "median")
                m_times[run.run_name.function_name] = run.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double time(const std::string& name) const { return m_times.at(name); }

private:
    std::map<std::string, double> m_times;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    try {
        const double ratio = reporter.time("BM_QueryOpenAndWalk") / reporter.time("BM_RawSqliteStep");
        std::printf("query / raw SQLite: %.2f (target: at most 1.20)\n", ratio);
    } catch (const std::out_of_range&) {
        // A filter left one side out: no ratio to print.
    }
    benchmark::Shutdown();
    return 0;
}
