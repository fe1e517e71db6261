// The accounting-inconsistency report, fed by Q_Inconsistencia's own statement, laid out and written
// to a PDF file for 1,000 and 10,000 rows. Each run reopens the query (the fetch) and prints; the
// fetch's share of the run is reported beside the time, and the 10,000-row run must cost at most
// 11 times the 1,000-row run (the layout grows linearly with the rows). Times are processor time of
// this process ("manual time"), since the machine's other work would blur wall-clock time.

#include "RatioReporter.h"

#include "errors/U_ProcessarContabilizacaoInconsistencia.h"
#include "platform/data/DataSource.h"
#include "platform/data/Database.h"
#include "platform/data/Query.h"
#include "platform/report/Report.h"

#include <engine/Settings.h>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <map>
#include <stdexcept>
#include <string>

namespace {

void exec(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string text = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error(text);
    }
}

// A database file per row count with the inconsistency table the statement reads: a fifth of the
// descriptions run to several report lines, as a chain of failed entries does.
class InconsistencyDatabase {
public:
    explicit InconsistencyDatabase(int rows) {
        const std::string alias = "BENCH_REPORT_" + std::to_string(rows);
        m_path = m_dir.filePath(QStringLiteral("report.db")).toStdString();
        sqlite3* db = nullptr;
        if (sqlite3_open(m_path.c_str(), &db) != SQLITE_OK)
            throw std::runtime_error("cannot create " + m_path);
        exec(db, "CREATE TABLE ORVAN_FIS__INCONSISTENCIA_CONTABILIZACAO (CODIGO_EMPRESA NUMBER, DATA DATE, "
                 "CHAVE NUMBER, ESPECIE VARCHAR2(20), DOCUMENTO VARCHAR2(30), DESCRICAO_ERRO VARCHAR2(4000));"
                 "BEGIN;");
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO ORVAN_FIS__INCONSISTENCIA_CONTABILIZACAO VALUES (?, ?, ?, ?, ?, ?)",
                           -1, &insert, nullptr);
        const std::string longa(320, 'x');
        for (int i = 0; i < rows; ++i) {
            const std::string data = "2026-03-" + std::to_string(10 + i % 18) + " 00:00:00";
            const std::string especie = i % 3 == 0 ? "NFE" : (i % 3 == 1 ? "CTE" : "OCG");
            const std::string documento = "DOC " + std::to_string(100000 + i);
            const std::string descricao =
                i % 5 == 0 ? "Lançamento sem contrapartida. " + longa
                           : "Conta contábil não parametrizada para a espécie " + especie + ".";
            sqlite3_bind_int(insert, 1, 1 + i % 4);
            sqlite3_bind_text(insert, 2, data.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, 3, i);
            sqlite3_bind_text(insert, 4, especie.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 5, documento.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 6, descricao.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        exec(db, "COMMIT;");
        sqlite3_close(db);

        engine::Settings::instance().set("aliases", alias, m_path);
        m_database.setDatabaseName(QString::fromStdString(alias));
        m_database.setParams({QStringLiteral("SERVER NAME=") + QString::fromStdString(alias),
                              QStringLiteral("USER NAME=BENCH")});
        m_query.setDatabaseName(QString::fromStdString(alias));
        m_query.loadSql(QStringLiteral(":/errors/sql/Q_Inconsistencia.sql"));
        m_source.setDataSet(&m_query);
        m_report = TF_ProcessarContabilizacaoInconsistencia::criaRelatorio(nullptr, &m_source);
    }
    ~InconsistencyDatabase() { delete m_report; }

    platform::data::Query& query() { return m_query; }
    platform::report::Report& report() { return *m_report; }
    QString pdfPath() const { return m_dir.filePath(QStringLiteral("report.pdf")); }

private:
    QTemporaryDir m_dir;
    std::string m_path;
    platform::data::Database m_database;
    platform::data::Query m_query;
    platform::data::DataSource m_source;
    platform::report::Report* m_report = nullptr;
};

std::map<int, double> g_secondsPerRun;

// The machine is shared: the process's own processor time measures the work, not the neighbours'.
double processSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void BM_InconsistencyReportToPdf(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    InconsistencyDatabase database(rows);
    double fetch = 0;
    double total = 0;
    int pages = 0;
    for (auto _ : state) {
        const double start = processSeconds();
        database.query().close();
        database.query().open();
        const double fetched = processSeconds();
        pages = database.report().printToPdf(database.pdfPath());
        const double printed = processSeconds();
        fetch += fetched - start;
        total += printed - start;
        state.SetIterationTime(printed - start);
    }
    if (database.query().recordCount() != rows)
        state.SkipWithError("the query did not fetch every row");
    state.counters["rows"] = rows;
    state.counters["pages"] = pages;
    state.counters["fetch_share_%"] = total > 0 ? 100.0 * fetch / total : 0;
    state.SetItemsProcessed(state.iterations() * rows);
    g_secondsPerRun[rows] = total / static_cast<double>(state.iterations());
}

BENCHMARK(BM_InconsistencyReportToPdf)
    ->Arg(1000)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InconsistencyReportToPdf)
    ->Arg(10000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    Q_INIT_RESOURCE(orvan_errors_sql); // the statement file of Q_Inconsistencia
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bench::printBaseline("the same report, fetched and written to PDF, for 1,000 rows");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_secondsPerRun.count(1000) && g_secondsPerRun.count(10000)) {
        const double ratio = g_secondsPerRun[10000] / g_secondsPerRun[1000];
        std::printf("10,000 rows cost %.2f times 1,000 rows (limit 11): %s\n", ratio,
                    ratio <= 11.0 ? "ok" : "TOO SLOW");
        bench::printRatio("report of 10,000 rows / of 1,000 rows", ratio, 11.0);
        return ratio <= 11.0 ? 0 : 2;
    }
    return 0;
}
