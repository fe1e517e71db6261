// The two heaviest screen statements, the slaughter-lot price lines and the order list, run through
// the engine and read to the last value, beside the same queries written by hand for SQLite and
// stepped raw on the same connection. The engine's share of the time is the ratio of the two
// (target: 1.10 at most); the adapter's translation is measured cold and from its cache. Stepping the
// adapter's own SQLite text raw splits that share between the adapted SQL and the engine's reading.

#include "RawStatements.h"

#include <engine/Connection.h>
#include <engine/OracleDialect.h>
#include <engine/ServerModule.h>
#include <engine/Settings.h>
#include <suite_db/SuiteDb.h>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

#include <unistd.h>

namespace {

constexpr const char* Alias = "BENCH_STATEMENTS";
constexpr const char* User = "LIBERADOR";
constexpr const char* Password = "Bench-Statements-1";
constexpr int OrdersPerDay = 100;
constexpr int LinesPerLot = 100; // two lots per generated order: 200 price lines

std::string statementFile(const char* relative) {
    const char* root = std::getenv("ORVAN_SOURCE_DIR");
    const std::filesystem::path path =
        std::filesystem::path(root && *root ? root : ORVAN_SOURCE_DIR) / relative;
    std::ifstream stream(path, std::ios::binary);
    if (!stream)
        throw std::runtime_error("cannot read " + path.string());
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}

sqlite3_stmt* prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("raw statement: ") + sqlite3_errmsg(db));
    return statement;
}

// The demo at scale, one engine session on it, and that session's own SQLite handle for the raw side,
// so that both sides read the same pages with the same stored functions registered.
struct Setup {
    std::filesystem::path folder;
    engine::Connection connection;
    sqlite3* handle = nullptr;
    std::string loteAbatePreco = statementFile("release/sql/Q_LoteAbatePreco.sql");
    std::string principal = statementFile("release/sql/Q_Principal.sql");
    sqlite3_stmt* rawLoteAbatePreco = nullptr;
    sqlite3_stmt* rawPrincipal = nullptr;
    sqlite3_stmt* translatedLoteAbatePreco = nullptr;
    sqlite3_stmt* translatedPrincipal = nullptr;
    double ordem = 0;
    engine::DateTime hoje;

    Setup() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "orvan-bench-statements-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a temporary folder");
        folder = pattern;
        const std::string path = (folder / "orvan.db").string();
        suite_db::DemoOptions options;
        options.ordersPerDay = OrdersPerDay;
        options.linesPerLot = LinesPerLot;
        options.userName = User;
        options.password = Password;
        options.rolePassword = "BENCHSTATEMENTSROLE";
        suite_db::createDemo(path, options);
        suite_db::install();
        engine::registerServerModule(
            {"bench-statements-capture", [this](sqlite3* db) { handle = db; }, {}, {}});
        engine::Settings::instance().set("aliases", Alias, path);
        connection = engine::Connection::open(Alias, User, Password);

        engine::DateTime::parseIso(suite_db::serverDate(), hoje);
        ordem = connection
                    .fetchAll("SELECT LA.ID_ORDEM_COMPRA_GADO, COUNT(*) N FROM ORVAN_PEC.LOTE_ABATE_PRECO L, "
                              "ORVAN_PEC.LOTE_ABATE LA WHERE L.ID_LOTE_ABATE = LA.ID_LOTE_ABATE "
                              "GROUP BY LA.ID_ORDEM_COMPRA_GADO ORDER BY N DESC, LA.ID_ORDEM_COMPRA_GADO")
                    .rows.at(0)
                    .at(0)
                    .number();
        rawLoteAbatePreco = prepare(handle, raw::loteAbatePreco);
        rawPrincipal = prepare(handle, raw::principal);
        translatedLoteAbatePreco =
            prepare(handle, engine::OracleDialect::translate(loteAbatePreco)->statements.at(0).c_str());
        translatedPrincipal =
            prepare(handle, engine::OracleDialect::translate(principal)->statements.at(0).c_str());
    }

    ~Setup() {
        for (sqlite3_stmt* statement :
             {rawLoteAbatePreco, rawPrincipal, translatedLoteAbatePreco, translatedPrincipal})
            sqlite3_finalize(statement);
        connection.close();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    engine::Params loteParams() const {
        return engine::Params().set("ID_ORDEM_COMPRA_GADO", ordem).set("preco_vista", 1);
    }
    engine::Params principalParams() const {
        return engine::Params().set("DATA_ABATE", hoje).set("CODIGO_EMPRESA", 1.0);
    }
    void bindLote() const {
        sqlite3_reset(rawLoteAbatePreco);
        sqlite3_bind_double(rawLoteAbatePreco, 1, ordem);
        sqlite3_bind_int(rawLoteAbatePreco, 2, 1);
    }
    void bindPrincipal() const {
        const std::string date = hoje.toIso();
        sqlite3_reset(rawPrincipal);
        sqlite3_bind_text(rawPrincipal, 1, date.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(rawPrincipal, 2, 1.0);
    }

    // The adapter's text names its parameters as the Oracle text does.
    static void bindByName(sqlite3_stmt* statement, const engine::Params& params) {
        sqlite3_reset(statement);
        for (int i = 1; i <= sqlite3_bind_parameter_count(statement); ++i) {
            const engine::Value* value = params.find(sqlite3_bind_parameter_name(statement, i));
            if (!value)
                throw std::runtime_error(std::string("no value for ") +
                                         sqlite3_bind_parameter_name(statement, i));
            if (value->type() == engine::Value::Type::Number)
                sqlite3_bind_double(statement, i, value->number());
            else
                sqlite3_bind_text(statement, i, value->text().c_str(), -1, SQLITE_TRANSIENT);
        }
    }

    static Setup& instance() {
        static Setup setup;
        return setup;
    }
};

// Reads every value of every row the engine gives; returns the number of rows.
std::int64_t readThroughEngine(const engine::Connection& connection, const std::string& sql,
                               const engine::Params& params) {
    engine::Cursor cursor = connection.query(sql, params);
    const int columns = cursor.columnCount();
    std::int64_t rows = 0;
    while (cursor.next()) {
        for (int column = 0; column < columns; ++column) {
            engine::Value value = cursor.value(column);
            benchmark::DoNotOptimize(value);
        }
        ++rows;
    }
    return rows;
}

std::int64_t readRaw(sqlite3_stmt* statement) {
    const int columns = sqlite3_column_count(statement);
    std::int64_t rows = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int column = 0; column < columns; ++column) {
            switch (sqlite3_column_type(statement, column)) {
            case SQLITE_INTEGER:
                benchmark::DoNotOptimize(sqlite3_column_int64(statement, column));
                break;
            case SQLITE_FLOAT:
                benchmark::DoNotOptimize(sqlite3_column_double(statement, column));
                break;
            case SQLITE_TEXT:
                benchmark::DoNotOptimize(sqlite3_column_text(statement, column));
                benchmark::DoNotOptimize(sqlite3_column_bytes(statement, column));
                break;
            default:
                break;
            }
        }
        ++rows;
    }
    sqlite3_reset(statement);
    return rows;
}

// The hand-written query is only a baseline if it gives what the screen's statement gives.
void requireSameResult(const engine::Connection& connection, const std::string& sql,
                       const engine::Params& params, sqlite3_stmt* statement, const char* name) {
    const engine::ResultSet expected = connection.fetchAll(sql, params);
    std::size_t row = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        if (row >= expected.rows.size() ||
            sqlite3_column_count(statement) != static_cast<int>(expected.columns.size()))
            throw std::runtime_error(std::string(name) + ": the raw query gives other rows or columns");
        for (std::size_t column = 0; column < expected.columns.size(); ++column) {
            const engine::Value& value = expected.rows[row][column];
            const int c = static_cast<int>(column);
            bool same = false;
            switch (sqlite3_column_type(statement, c)) {
            case SQLITE_NULL:
                same = value.isNull();
                break;
            case SQLITE_INTEGER:
            case SQLITE_FLOAT:
                same =
                    !value.isNull() && std::fabs(value.number() - sqlite3_column_double(statement, c)) < 1e-9;
                break;
            default:
                same = value.text() == reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
            }
            if (!same) {
                throw std::runtime_error(std::string(name) + ": row " + std::to_string(row) + " column " +
                                         expected.columns[column] + " differs: engine " + value.text() +
                                         ", raw " +
                                         reinterpret_cast<const char*>(sqlite3_column_text(statement, c)));
            }
        }
        ++row;
    }
    sqlite3_reset(statement);
    if (row != expected.rows.size() || row == 0)
        throw std::runtime_error(std::string(name) + ": the raw query gives " + std::to_string(row) +
                                 " rows, the engine " + std::to_string(expected.rows.size()));
}

void BM_LoteAbatePreco_Engine(benchmark::State& state) {
    const Setup& setup = Setup::instance();
    const engine::Params params = setup.loteParams();
    std::int64_t rows = 0;
    for (auto _ : state)
        rows = readThroughEngine(setup.connection, setup.loteAbatePreco, params);
    state.counters["rows"] = static_cast<double>(rows);
}

void BM_LoteAbatePreco_Raw(benchmark::State& state) {
    const Setup& setup = Setup::instance();
    std::int64_t rows = 0;
    for (auto _ : state) {
        setup.bindLote();
        rows = readRaw(setup.rawLoteAbatePreco);
    }
    state.counters["rows"] = static_cast<double>(rows);
}

void BM_LoteAbatePreco_TranslatedRaw(benchmark::State& state) {
    const Setup& setup = Setup::instance();
    std::int64_t rows = 0;
    for (auto _ : state) {
        Setup::bindByName(setup.translatedLoteAbatePreco, setup.loteParams());
        rows = readRaw(setup.translatedLoteAbatePreco);
    }
    state.counters["rows"] = static_cast<double>(rows);
}

void BM_Principal_Engine(benchmark::State& state) {
    const Setup& setup = Setup::instance();
    const engine::Params params = setup.principalParams();
    std::int64_t rows = 0;
    for (auto _ : state)
        rows = readThroughEngine(setup.connection, setup.principal, params);
    state.counters["rows"] = static_cast<double>(rows);
}

void BM_Principal_Raw(benchmark::State& state) {
    const Setup& setup = Setup::instance();
    std::int64_t rows = 0;
    for (auto _ : state) {
        setup.bindPrincipal();
        rows = readRaw(setup.rawPrincipal);
    }
    state.counters["rows"] = static_cast<double>(rows);
}

void BM_Principal_TranslatedRaw(benchmark::State& state) {
    const Setup& setup = Setup::instance();
    std::int64_t rows = 0;
    for (auto _ : state) {
        Setup::bindByName(setup.translatedPrincipal, setup.principalParams());
        rows = readRaw(setup.translatedPrincipal);
    }
    state.counters["rows"] = static_cast<double>(rows);
}

void translateCold(benchmark::State& state, const std::string& sql) {
    for (auto _ : state) {
        engine::OracleDialect::clearCache();
        benchmark::DoNotOptimize(engine::OracleDialect::translate(sql));
    }
}

void translateCached(benchmark::State& state, const std::string& sql) {
    engine::OracleDialect::translate(sql);
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::OracleDialect::translate(sql));
}

void BM_Translate_LoteAbatePreco_Cold(benchmark::State& state) {
    translateCold(state, Setup::instance().loteAbatePreco);
}
void BM_Translate_LoteAbatePreco_Cached(benchmark::State& state) {
    translateCached(state, Setup::instance().loteAbatePreco);
}
void BM_Translate_Principal_Cold(benchmark::State& state) {
    translateCold(state, Setup::instance().principal);
}
void BM_Translate_Principal_Cached(benchmark::State& state) {
    translateCached(state, Setup::instance().principal);
}

BENCHMARK(BM_LoteAbatePreco_Engine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoteAbatePreco_Raw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoteAbatePreco_TranslatedRaw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Principal_Engine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Principal_Raw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Principal_TranslatedRaw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Translate_LoteAbatePreco_Cold)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Translate_LoteAbatePreco_Cached)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Translate_Principal_Cold)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Translate_Principal_Cached)->Unit(benchmark::kMicrosecond);

// Prints the runs as usual and keeps each benchmark's time (the median when repeated) for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter()
        : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            const std::string name = run.run_name.function_name;
            if (run.run_type == Run::RT_Iteration && !m_median.count(name))
                m_times[name] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                m_times[name] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
                m_median[name] = true;
            }
        }
    }

    // Real time decides; CPU time beside it shows what other load on the machine did to the figure.
    void printRatios() const {
        for (const char* statement : {"LoteAbatePreco", "Principal"}) {
            const auto engineTime = m_times.find(std::string("BM_") + statement + "_Engine");
            const auto rawTime = m_times.find(std::string("BM_") + statement + "_Raw");
            const auto translatedTime = m_times.find(std::string("BM_") + statement + "_TranslatedRaw");
            if (engineTime == m_times.end() || rawTime == m_times.end() || rawTime->second.first <= 0)
                continue;
            std::printf("engine/raw %-15s %.3f (cpu %.3f; target 1.10 at most)", statement,
                        engineTime->second.first / rawTime->second.first,
                        engineTime->second.second / rawTime->second.second);
            if (translatedTime != m_times.end())
                std::printf(", adapted SQL alone %.3f", translatedTime->second.first / rawTime->second.first);
            std::printf("\n");
        }
    }

private:
    std::map<std::string, std::pair<double, double>> m_times; // real, cpu
    std::map<std::string, bool> m_median;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    try {
        Setup& setup = Setup::instance();
        setup.bindLote();
        requireSameResult(setup.connection, setup.loteAbatePreco, setup.loteParams(), setup.rawLoteAbatePreco,
                          "Q_LoteAbatePreco");
        setup.bindPrincipal();
        requireSameResult(setup.connection, setup.principal, setup.principalParams(), setup.rawPrincipal,
                          "Q_Principal");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_statements: %s\n", error.what());
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
