// The two heaviest screen statements, the slaughter-lot price lines and the order list, run through
// the engine and read to the last value, beside the same queries written by hand for SQLite and
// stepped raw on the same connection. The engine's share of the time is the ratio of the two
// (target: 1.10 at most); the adapter's translation is measured cold and from its cache. Stepping the
// adapter's own SQLite text raw splits that share between the adapted SQL and the engine's reading.
// Where Debian's SQLite ODBC driver is installed, the lot-price statement also runs through the
// engine's ODBC driver on the same file (the stand-in's server extension loaded by the driver): its
// cost beside the embedded path is reported, with no target, as that driver only stands in for Oracle's.

#include "RatioReporter.h"
#include "RawStatements.h"
#include "TurnTimes.h"

#include <engine/Connection.h>
#include <engine/OracleDialect.h>
#include <engine/ServerModule.h>
#include <engine/Settings.h>
#include <suite_db/SuiteDb.h>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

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

// One screen statement with its parameters, and two SQLite forms of it prepared on the engine's own
// handle: written by hand, and as the adapter writes it.
struct Statement {
    std::string name;
    std::string oracle;
    engine::Params params;
    sqlite3_stmt* handWritten = nullptr;
    sqlite3_stmt* adapted = nullptr;

    Statement(sqlite3* db, std::string statementName, const char* file, engine::Params values,
              const char* raw)
        : name(std::move(statementName))
        , oracle(statementFile(file))
        , params(std::move(values))
        , handWritten(prepare(db, raw))
        , adapted(prepare(db, engine::OracleDialect::translate(oracle)->statements.at(0).c_str())) {}
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() {
        sqlite3_finalize(handWritten);
        sqlite3_finalize(adapted);
    }

    // Both SQLite forms name their parameters as the Oracle text does.
    void bind(sqlite3_stmt* statement) const {
        sqlite3_reset(statement);
        for (int i = 1; i <= sqlite3_bind_parameter_count(statement); ++i) {
            const engine::Value* value = params.find(sqlite3_bind_parameter_name(statement, i));
            if (!value)
                throw std::runtime_error(name + ": no value for " +
                                         sqlite3_bind_parameter_name(statement, i));
            if (value->type() == engine::Value::Type::Number)
                sqlite3_bind_double(statement, i, value->number());
            else
                sqlite3_bind_text(statement, i, value->text().c_str(), -1, SQLITE_TRANSIENT);
        }
    }

private:
    static sqlite3_stmt* prepare(sqlite3* db, const char* sql) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("cannot prepare: ") + sqlite3_errmsg(db));
        return statement;
    }
};

// The demo at scale and one engine session on it. The raw forms run on that session's own SQLite
// handle, so that both sides read the same pages with the same stored functions registered.
struct Setup {
    std::filesystem::path folder;
    engine::Connection connection;
    sqlite3* handle = nullptr;
    std::unique_ptr<Statement> loteAbatePreco;
    std::unique_ptr<Statement> principal;
    engine::Connection odbc; // not open without the SQLite ODBC driver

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

        const double ordem =
            connection
                .fetchAll("SELECT LA.ID_ORDEM_COMPRA_GADO, COUNT(*) N FROM ORVAN_PEC.LOTE_ABATE_PRECO L, "
                          "ORVAN_PEC.LOTE_ABATE LA WHERE L.ID_LOTE_ABATE = LA.ID_LOTE_ABATE "
                          "GROUP BY LA.ID_ORDEM_COMPRA_GADO ORDER BY N DESC, LA.ID_ORDEM_COMPRA_GADO")
                .rows.at(0)
                .at(0)
                .number();
        engine::DateTime hoje;
        engine::DateTime::parseIso(suite_db::serverDate(), hoje);
        loteAbatePreco = std::make_unique<Statement>(
            handle, "LoteAbatePreco", "release/sql/Q_LoteAbatePreco.sql",
            engine::Params().set("ID_ORDEM_COMPRA_GADO", ordem).set("preco_vista", 1), raw::loteAbatePreco);
        principal = std::make_unique<Statement>(
            handle, "Principal", "release/sql/Q_Principal.sql",
            engine::Params().set("DATA_ABATE", hoje).set("CODIGO_EMPRESA", 1.0), raw::principal);
        // Opened last: the extension registers the capture module too, on the ODBC driver's handle.
#ifdef ORVAN_SQLITE_ODBC_DRIVER
        odbc = engine::Connection::open(std::string("odbc:sqlite:DRIVER=") + ORVAN_SQLITE_ODBC_DRIVER +
                                            ";Database=" + path + ";LoadExt=" + ORVAN_SERVER_EXTENSION +
                                            ";NoCreat=1;",
                                        User, Password);
#endif
    }

    ~Setup() {
        loteAbatePreco.reset();
        principal.reset();
        odbc.close();
        connection.close();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    static Setup& instance() {
        static Setup setup;
        return setup;
    }
};

// Reads every value of every row the engine gives; returns the number of rows.
std::int64_t readThroughEngine(const engine::Connection& connection, const Statement& statement) {
    engine::Cursor cursor = connection.query(statement.oracle, statement.params);
    std::vector<engine::Value> row;
    std::int64_t rows = 0;
    while (cursor.next()) {
        row.clear();
        cursor.appendRow(row); // as a data set reads its rows
        benchmark::DoNotOptimize(row.data());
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
void requireSameResult(const engine::Connection& connection, const Statement& statement) {
    const engine::ResultSet expected = connection.fetchAll(statement.oracle, statement.params);
    sqlite3_stmt* raw = statement.handWritten;
    statement.bind(raw);
    std::size_t row = 0;
    while (sqlite3_step(raw) == SQLITE_ROW) {
        if (row >= expected.rows.size() ||
            sqlite3_column_count(raw) != static_cast<int>(expected.columns.size()))
            throw std::runtime_error(statement.name + ": the raw query gives other rows or columns");
        for (std::size_t column = 0; column < expected.columns.size(); ++column) {
            const engine::Value& value = expected.rows[row][column];
            const int c = static_cast<int>(column);
            bool same = false;
            switch (sqlite3_column_type(raw, c)) {
            case SQLITE_NULL:
                same = value.isNull();
                break;
            case SQLITE_INTEGER:
            case SQLITE_FLOAT:
                same = !value.isNull() && std::fabs(value.number() - sqlite3_column_double(raw, c)) < 1e-9;
                break;
            default:
                same = value.text() == reinterpret_cast<const char*>(sqlite3_column_text(raw, c));
            }
            if (!same) {
                throw std::runtime_error(statement.name + ": row " + std::to_string(row) + " column " +
                                         expected.columns[column] + " differs: engine " + value.text() +
                                         ", raw " +
                                         reinterpret_cast<const char*>(sqlite3_column_text(raw, c)));
            }
        }
        ++row;
    }
    sqlite3_reset(raw);
    if (row != expected.rows.size() || row == 0)
        throw std::runtime_error(statement.name + ": the raw query gives " + std::to_string(row) +
                                 " rows, the engine " + std::to_string(expected.rows.size()));
}

// On the embedded connection, or on the ODBC one.
void throughEngine(benchmark::State& state, const Statement* statement,
                   const engine::Connection* connection) {
    std::int64_t rows = 0;
    for (auto _ : state)
        rows = readThroughEngine(*connection, *statement);
    state.counters["rows"] = static_cast<double>(rows);
}

// The ODBC path is only compared if it gives exactly what the embedded path gives.
void requireSameThroughOdbc(const Setup& setup, const Statement& statement) {
    const engine::ResultSet embedded = setup.connection.fetchAll(statement.oracle, statement.params);
    const engine::ResultSet odbc = setup.odbc.fetchAll(statement.oracle, statement.params);
    if (embedded.columns != odbc.columns || embedded.rows.size() != odbc.rows.size())
        throw std::runtime_error(statement.name +
                                 ": the ODBC path gives other columns or another number of rows");
    for (std::size_t row = 0; row < embedded.rows.size(); ++row) {
        for (std::size_t column = 0; column < embedded.columns.size(); ++column) {
            const engine::Value& expected = embedded.rows[row][column];
            const engine::Value& actual = odbc.rows[row][column];
            // The SQLite ODBC driver hands doubles over as SQLite's 15-digit text.
            const bool sameNumber = expected.type() == engine::Value::Type::Number &&
                                    actual.type() == engine::Value::Type::Number &&
                                    std::fabs(expected.number() - actual.number()) <=
                                        1e-12 * std::max(1.0, std::fabs(expected.number()));
            if (expected != actual && !sameNumber)
                throw std::runtime_error(statement.name + ": row " + std::to_string(row) + " column " +
                                         embedded.columns[column] + " differs through ODBC: embedded " +
                                         expected.text() + ", ODBC " + actual.text());
        }
    }
}

void stepped(benchmark::State& state, const Statement* statement, sqlite3_stmt* form) {
    std::int64_t rows = 0;
    for (auto _ : state) {
        statement->bind(form);
        rows = readRaw(form);
    }
    state.counters["rows"] = static_cast<double>(rows);
}

// The engine and the hand-written form in turn: the ratio of the two sides is what the target holds.
void engineAndRaw(benchmark::State& state, const Statement* statement) {
    const engine::Connection& connection = Setup::instance().connection;
    bench::TurnTimes times("engine", "raw");
    for (auto _ : state) {
        times.screen([&] { return readThroughEngine(connection, *statement); });
        times.raw([&] {
            statement->bind(statement->handWritten);
            return readRaw(statement->handWritten);
        });
    }
    times.report(state);
}

void translateCold(benchmark::State& state, const Statement* statement) {
    for (auto _ : state) {
        engine::OracleDialect::clearCache();
        benchmark::DoNotOptimize(engine::OracleDialect::translate(statement->oracle));
    }
}

void translateCached(benchmark::State& state, const Statement* statement) {
    engine::OracleDialect::translate(statement->oracle);
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::OracleDialect::translate(statement->oracle));
}

void registerBenchmarks(const Statement& statement) {
    const Statement* s = &statement;
    benchmark::RegisterBenchmark((s->name + "/engine").c_str(), throughEngine, s,
                                 &Setup::instance().connection)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((s->name + "/raw").c_str(), stepped, s, s->handWritten)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((s->name + "/adapted_sql_raw").c_str(), stepped, s, s->adapted)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((s->name + "/engine_and_raw").c_str(), engineAndRaw, s)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((s->name + "/translate_cold").c_str(), translateCold, s)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((s->name + "/translate_cached").c_str(), translateCached, s)
        ->Unit(benchmark::kMicrosecond);
}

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
            if (run.run_type == Run::RT_Iteration && !m_median.count(name)) {
                m_times[name] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
                keepTurns(name, run);
            }
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                m_times[name] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
                m_median[name] = true;
                keepTurns(name, run);
            }
        }
    }

    // Real time decides; CPU time beside it shows what other load on the machine did to the figure.
    void printRatios(const std::string& statement) const {
        const auto engineTime = m_times.find(statement + "/engine");
        const auto rawTime = m_times.find(statement + "/raw");
        const auto adaptedTime = m_times.find(statement + "/adapted_sql_raw");
        const auto odbcTime = m_times.find(statement + "/odbc");
        if (engineTime == m_times.end() || rawTime == m_times.end() || rawTime->second.first <= 0)
            return;
        std::printf("engine/raw %-15s %.3f (cpu %.3f; target 1.10 at most)", statement.c_str(),
                    engineTime->second.first / rawTime->second.first,
                    engineTime->second.second / rawTime->second.second);
        if (adaptedTime != m_times.end())
            std::printf(", adapted SQL stepped raw %.3f", adaptedTime->second.first / rawTime->second.first);
        std::printf("\n");
        // The target is held by the two sides taken in turn, which the machine's drift moves alike.
        const auto turns = m_turns.find(statement + "/engine_and_raw");
        if (turns != m_turns.end() && turns->second.second > 0)
            bench::printRatio("engine/raw " + statement + " read to the last value",
                              turns->second.first / turns->second.second, 1.10);
        if (odbcTime != m_times.end() && engineTime->second.first > 0)
            std::printf(
                "odbc/engine %-14s %.3f (cpu %.3f; reported, no target: the SQLite ODBC driver stands "
                "in for Oracle's)\n",
                statement.c_str(), odbcTime->second.first / engineTime->second.first,
                odbcTime->second.second / engineTime->second.second);
    }

private:
    void keepTurns(const std::string& name, const Run& run) {
        const auto engineSide = run.counters.find("engine");
        const auto rawSide = run.counters.find("raw");
        if (engineSide != run.counters.end() && rawSide != run.counters.end())
            m_turns[name] = {engineSide->second.value, rawSide->second.value};
    }

    std::map<std::string, std::pair<double, double>> m_times; // real, cpu
    std::map<std::string, std::pair<double, double>> m_turns; // engine, raw: processor seconds
    std::map<std::string, bool> m_median;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    try {
        const Setup& setup = Setup::instance();
        for (const Statement* statement : {setup.loteAbatePreco.get(), setup.principal.get()}) {
            requireSameResult(setup.connection, *statement);
            registerBenchmarks(*statement);
        }
        if (setup.odbc.isOpen()) {
            requireSameThroughOdbc(setup, *setup.loteAbatePreco);
            benchmark::RegisterBenchmark("LoteAbatePreco/odbc", throughEngine, setup.loteAbatePreco.get(),
                                         &setup.odbc)
                ->Unit(benchmark::kMicrosecond);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_statements: %s\n", error.what());
        return 1;
    }
    bench::printBaseline("each statement written by hand for SQLite on the physical tables, stepped on the "
                         "engine's connection, every value read");
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* statement : {"LoteAbatePreco", "Principal"})
        reporter.printRatios(statement);
    benchmark::Shutdown();
    return 0;
}
