// The engine's costs beside raw SQLite: adapting a large Oracle statement (cold and from the cache),
// how translation grows with an operator chain, and a join with outer joins read through the engine
// and through sqlite3_step by hand.
#include "BenchDatabase.h"
#include "RatioReporter.h"

#include <engine/Connection.h>
#include <engine/OracleDialect.h>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <variant>
#include <vector>

namespace engine::bench {
namespace {

// Four nested levels over eighteen tables with old-style outer joins, DECODE, NVL, scalar
// sub-selects and window functions: the shape of the largest screen statements.
const char* const largeStatement = R"(
SELECT 0 SELECIONADO, T3.*,
  DECODE(SUM(T3.TOTAL) OVER(), 0, 0, ROUND((SUM(T3.TOTAL) OVER(PARTITION BY T3.GRUPO) * 100) / SUM(T3.TOTAL) OVER(), 2)) PERC_GRUPO,
  DECODE(SUM(T3.TOTAL) OVER(), 0, 0, ROUND((T3.TOTAL * 100) / SUM(T3.TOTAL) OVER(), 2)) PERC_TOTAL,
  SUM(T3.PENDENTE) OVER() TOTAL_PENDENTE
FROM (
  SELECT T2.*, T2.NEGOCIADO - NVL(ROUND(T2.NEGOCIADO * T2.DESCONTO / 100, 2), 0)
         + NVL(ROUND(DECODE(T2.TIPO_BONUS, 'V', T2.BONUS, T2.NEGOCIADO * T2.BONUS / 100), 2), 0) CALCULADO
  FROM (
    SELECT T1.*, CASE WHEN T1.CONTRATO > 0 THEN ROUND(T1.BASE + DECODE(T1.TIPO, 'V', T1.AJUSTE, T1.AJUSTE * T1.BASE / 100), 2)
                 ELSE T1.ORIGINAL END NEGOCIADO
    FROM (
      SELECT L.ID_LINHA, L.QUANTIDADE, L.PESO, L.VALOR, L.ORIGINAL, L.TIPO_BONUS, L.BONUS, L.TIPO, L.AJUSTE,
             SUBSTR(T.DESCRICAO, 1, 3) TIPIFICACAO, E.DESCRICAO GRUPO, EN.DESCRICAO ESPECIE_NOTA, EP.DESCRICAO PAUTA,
             Q.DESCRICAO QUALIDADE, IDD.DESCRICAO IDADE, LI.DESCRICAO LINHA, DA.SIGLA DESTINO, CI.UF, T.DESCONTO,
             SUBSTR(DECODE(C.TIPO_DESCONTO, 'P', '%', ORVAN_FIN.PKG_INDICE.CIFRA_MOEDA(OC.CODIGO_INDICE)), 1, 5) UNIDADE,
             CASE WHEN ORVAN_PEC.PKG_PARAM.UNIDADE_COMPRA(OC.CODIGO_EMPRESA) = '@' THEN ROUND((L.PESO * L.VALOR) / 15, 4)
                  ELSE ROUND(L.PESO * L.VALOR, 4) END TOTAL,
             DECODE(LL.ID_LIBERADO, NULL, 1, 0) PENDENTE, LL.PRECO_LIBERADO, LL.USUARIO, LL.DATA_LIBERACAO,
             NVL((SELECT MAX(DECODE(:vista, 1, I.PRECO_AVISTA, I.PRECO_APRAZO)) FROM ORVAN_PEC.COTA C, ORVAN_PEC.ITEM_COTA I
                  WHERE C.ID_COTA = I.ID_COTA AND C.DATA = DECODE(POG.DATA_DIGITACAO, 0, OC.DATA_ABATE, OC.DATA_EMISSAO)
                  AND C.CODIGO_EMPRESA = OC.CODIGO_EMPRESA AND I.ID_ESPECIE = L.ID_ESPECIE_NOTA AND I.UF = CI.UF), 0) COTA,
             OC.CONTRATO, NVL(OC.BASE + (OC.BASE * OC.FUNRURAL / 100), 0) BASE
      FROM ORVAN_PEC.ORDEM OC, ORVAN_PEC.LIBERADO LL, ORVAN_PEC.LOTE LA, ORVAN_PEC.LINHA L, ORVAN_PEC.CLASSIFICACAO C,
           ORVAN_PEC.TIPIFICACAO T, ORVAN_PEC.ESPECIE E, ORVAN_PEC.ESPECIE EN, ORVAN_PEC.ESPECIE EP,
           ORVAN_PEC.QUALIDADE Q, ORVAN_PEC.IDADE IDD, ORVAN_PEC.PARAMETROS P, ORVAN_FIN.CIDADE CI,
           ORVAN_PEC.PROPRIEDADE PR, ORVAN_FIN.CEP, ORVAN_PEC.PARAMETRO POG, ORVAN_PEC.LINHA_ABATE LI,
           ORVAN_PEC.DESTINO DA
      WHERE OC.ID_ORDEM = :ID_ORDEM AND LA.ID_ORDEM = OC.ID_ORDEM AND LA.ID_LOTE = L.ID_LOTE
        AND L.ID_LINHA = LL.ID_LINHA(+) AND OC.ID_PROPRIEDADE = PR.ID_PROPRIEDADE AND PR.CEP = CEP.CEP(+)
        AND CEP.CODIGO_CIDADE = CI.ID_CIDADE(+) AND P.CODIGO_EMPRESA = OC.CODIGO_EMPRESA
        AND POG.CODIGO_EMPRESA = OC.CODIGO_EMPRESA AND L.ID_CLASSIFICACAO = C.ID_CLASSIFICACAO
        AND C.ID_ESPECIE = E.ID_ESPECIE AND L.ID_LINHA_ABATE = LI.ID_LINHA_ABATE(+)
        AND L.ID_DESTINO = DA.ID_DESTINO(+) AND L.ID_TIPIFICACAO = T.ID_TIPIFICACAO(+)
        AND L.ID_QUALIDADE = Q.ID_QUALIDADE(+) AND L.ID_ESPECIE_NOTA = EN.ID_ESPECIE(+)
        AND L.ESPECIE_PAUTA = EP.ID_ESPECIE(+) AND L.ID_IDADE = IDD.ID_IDADE(+)
        AND L.TIPO_PESO IN (SELECT DECODE(PESO_MORTO, 0, 'V', 'M') FROM ORVAN_PEC.ORDEM WHERE ID_ORDEM = :ID_ORDEM
                            UNION SELECT 'M' FROM ORVAN_PEC.ORDEM WHERE ID_ORDEM = :ID_ORDEM AND PESO_MORTO = 0)
    ) T1
  ) T2
) T3
WHERE ((T3.QUANTIDADE > 0 AND T3.VALOR > NVL(T3.CALCULADO, 0) AND T3.VALOR > T3.COTA) OR (T3.DATA_LIBERACAO IS NOT NULL))
ORDER BY T3.TIPO, T3.GRUPO, T3.ID_LINHA
)";

// The (+) marks the side that may be missing, so an order whose property has no postal code still
// gives a row, with NULL for the code and the city. With the parameters from joinParams the filter
// keeps all 20,000 orders, and eight columns make 160,000 cells a run.
const char* const oracleJoin = R"(
SELECT OC.ID_ORDEM_COMPRA_GADO, OC.SITUACAO, OC.DATA_ABATE, OC.VALOR, P.DESCRICAO PROPRIEDADE, CEP.CEP, CI.UF, CI.DESCRICAO
FROM ORVAN_PEC.ORDEM_COMPRA_GADO OC, ORVAN_PEC.PROPRIEDADE_RURAL P, ORVAN_FIN.CEP, ORVAN_FIN.CIDADE CI
WHERE OC.ID_PROPRIEDADE_RURAL = P.ID_PROPRIEDADE_RURAL
AND P.CEP = CEP.CEP(+)
AND CEP.CODIGO_CIDADE = CI.ID_CIDADE(+)
AND OC.DATA_ABATE = :DATA_ABATE
AND OC.CODIGO_EMPRESA = :CODIGO_EMPRESA
ORDER BY OC.ID_ORDEM_COMPRA_GADO
)";

// The same statement as one would write it for SQLite by hand.
const char* const sqliteJoin = R"(
SELECT OC.ID_ORDEM_COMPRA_GADO, OC.SITUACAO, OC.DATA_ABATE, OC.VALOR, P.DESCRICAO PROPRIEDADE, CEP.CEP, CI.UF, CI.DESCRICAO
FROM ORVAN_PEC__ORDEM_COMPRA_GADO OC
JOIN ORVAN_PEC__PROPRIEDADE_RURAL P ON OC.ID_PROPRIEDADE_RURAL = P.ID_PROPRIEDADE_RURAL
LEFT JOIN ORVAN_FIN__CEP CEP ON P.CEP = CEP.CEP
LEFT JOIN ORVAN_FIN__CIDADE CI ON CEP.CODIGO_CIDADE = CI.ID_CIDADE
WHERE OC.DATA_ABATE = ?1 AND OC.CODIGO_EMPRESA = ?2
ORDER BY OC.ID_ORDEM_COMPRA_GADO
)";

using RawValue = std::variant<std::monostate, double, std::string>;

// Time spent waiting for the processor does not count, but kernel work done for this thread does,
// so page faults show up in the figures. 2 s and 500,000,000 ns give 2.5.
double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void BM_TranslateLargeStatementCold(benchmark::State& state) {
    const std::string text = largeStatement;
    for (auto _ : state) {
        // Needed in every iteration, or all but the first would find the statement in the cache.
        // The clearing falls inside the timed loop, so its own cost is part of this benchmark's
        // time.
        OracleDialect::clearCache();
        benchmark::DoNotOptimize(OracleDialect::translate(text));
    }
}
BENCHMARK(BM_TranslateLargeStatementCold);

void BM_TranslateLargeStatementCached(benchmark::State& state) {
    const std::string text = largeStatement;
    // Fills the cache before timing starts, so the loop measures lookups and not one translation
    // followed by lookups.
    OracleDialect::translate(text);
    for (auto _ : state)
        benchmark::DoNotOptimize(OracleDialect::translate(text));
}
BENCHMARK(BM_TranslateLargeStatementCached);

// Gives a sum of the asked number of terms, with one operator fewer: sumOf(4) is "SELECT 1 + 1 - 1
// + 1 FROM DUAL". Plus and minus alternate. The first term is written before the loop, which
// therefore starts at 1; with 1 or less the text is just "SELECT 1 FROM DUAL".
std::string sumOf(int terms) {
    std::string sql = "SELECT 1";
    for (int i = 1; i < terms; ++i)
        sql += i % 2 ? " + 1" : " - 1";
    return sql + " FROM DUAL";
}

// A chain of 10,000 operators against one of 1,000, translated cold in turn: linear translation
// keeps the ratio of their CPU times near 10.
void chainScaling(benchmark::State& state, const char* counter) {
    // Both texts are built before the loop, so making the strings is not measured.
    const std::string shortChain = sumOf(1000);
    const std::string longChain = sumOf(10000);
    double shortSeconds = 0;
    double longSeconds = 0;
    for (auto _ : state) {
        // One clearing serves both translations, since the two texts differ and neither can be
        // answered from the other's entry. It comes before the clock is read, so unlike in the
        // cold benchmark it stays out of the sums.
        OracleDialect::clearCache();
        double start = threadCpuSeconds();
        benchmark::DoNotOptimize(OracleDialect::translate(shortChain));
        shortSeconds += threadCpuSeconds() - start;
        start = threadCpuSeconds();
        benchmark::DoNotOptimize(OracleDialect::translate(longChain));
        longSeconds += threadCpuSeconds() - start;
    }
    // The ratio is taken from the summed times, not averaged over the iterations, so one disturbed
    // pass weighs little: 0.5 s over 0.05 s gives 10. It is stored as a plain counter, which the
    // library does not divide by the iterations.
    state.counters[counter] = longSeconds / shortSeconds;
}

// With glibc's defaults the few megabytes a 10,000-term translation allocates go back to the kernel
// when it ends and are faulted in again by the next one, while the 1,000-term translation stays in
// memory already mapped: this figure includes that page-fault cost.
void BM_TranslateChainScaling(benchmark::State& state) {
    // The counter's name is the link to RatioReporter below, which searches for exactly this text;
    // change both together.
    chainScaling(state, "chain_over_with_page_faults");
}
BENCHMARK(BM_TranslateChainScaling)->Unit(benchmark::kMillisecond)->MinTime(2);

// The date is the midnight that BenchDatabase writes into every order, and RawJoin binds the same
// moment as text. The two sides must keep matching values, or they would read different rows and
// their ratio would mean nothing.
Params joinParams() {
    Params params;
    params.set("DATA_ABATE", DateTime{2024, 3, 1, 0, 0, 0}).set("CODIGO_EMPRESA", 1.0);
    return params;
}

// The join through the engine: Oracle text, named parameters, typed values.
class EngineJoin {
public:
    // Opening the connection, and on first use building the database, happens here, so an object
    // made before the timed loop keeps both out of the figures.
    EngineJoin()
        : m_connection(Connection::open(BenchDatabase::instance().path(), "bench", "bench")) {}

    // The Oracle text is handed to the connection anew in each run, so whatever the engine does
    // per query is part of the cost, whereas RawJoin prepares its statement once. Returns the
    // number of rows, which lets the caller check that both sides did the same work.
    std::size_t run() const {
        std::size_t rows = 0;
        Cursor cursor = m_connection.query(oracleJoin, m_params);
        const int columns = cursor.columnCount();
        while (cursor.next()) {
            // Every cell is fetched and passed to DoNotOptimize; otherwise the compiler could drop
            // reads whose results go unused.
            for (int i = 0; i < columns; ++i)
                benchmark::DoNotOptimize(cursor.value(i));
            ++rows;
        }
        return rows;
    }

private:
    Connection m_connection;
    Params m_params = joinParams();
};

// The same join by hand: prepared once, stepped, each value read into a variant as a consumer would.
class RawJoin {
public:
    RawJoin() {
        // The open flags do not include creation, so the file has to exist already; the call to
        // instance() sees to that.
        sqlite3_open_v2(BenchDatabase::instance().path().c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_prepare_v2(m_db, sqliteJoin, -1, &m_statement, nullptr);
    }
    // The object owns both handles, and a copy would finalize and close them a second time.
    RawJoin(const RawJoin&) = delete;
    RawJoin& operator=(const RawJoin&) = delete;
    ~RawJoin() {
        // The statement has to go first: sqlite3_close refuses to close a connection that still
        // has unfinalized statements.
        sqlite3_finalize(m_statement);
        sqlite3_close(m_db);
    }

    std::size_t run() const {
        std::size_t rows = 0;
        // The literal lives as long as the program, so SQLite may use it without a copy. Binding
        // is allowed here because each run ends with a reset; SQLite rejects a bind on a statement
        // that is still being stepped.
        sqlite3_bind_text(m_statement, 1, "2024-03-01 00:00:00", -1, SQLITE_STATIC);
        sqlite3_bind_int64(m_statement, 2, 1);
        const int columns = sqlite3_column_count(m_statement);
        while (sqlite3_step(m_statement) == SQLITE_ROW) {
            for (int i = 0; i < columns; ++i) {
                // A new variant for each cell starts as monostate, which is how a NULL, caught by
                // the default branch, reaches the consumer. A value kept outside the loop would
                // carry the previous cell's content over.
                RawValue value;
                switch (sqlite3_column_type(m_statement, i)) {
                case SQLITE_INTEGER:
                case SQLITE_FLOAT:
                    // Integers are read as doubles too, so a numeric column yields one type
                    // whatever SQLite stored: an order number of 5 arrives as 5.0.
                    value = sqlite3_column_double(m_statement, i);
                    break;
                case SQLITE_TEXT:
                    // The bytes are copied because SQLite's pointer holds only until the next step
                    // or reset. The copy is a real part of the cost being compared.
                    value = std::string(reinterpret_cast<const char*>(sqlite3_column_text(m_statement, i)),
                                        static_cast<std::size_t>(sqlite3_column_bytes(m_statement, i)));
                    break;
                default:
                    break;
                }
                benchmark::DoNotOptimize(value);
            }
            ++rows;
        }
        // Ends the read and rewinds the statement, so that the next run can bind and step it
        // again.
        sqlite3_reset(m_statement);
        return rows;
    }

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_statement = nullptr;
};

// Works for any type with a default constructor and a const run() that returns a row count.
template <typename Join> void BM_Join(benchmark::State& state) {
    // Constructed outside the loop, so that opening the connection, and for RawJoin preparing the
    // statement, is not timed.
    const Join join;
    std::size_t rows = 0;
    for (auto _ : state)
        rows += join.run();
    // The average rows per iteration should be 20,000 for either side; a difference between the
    // two would show that the statements no longer match.
    state.counters["rows"] = static_cast<double>(rows) / static_cast<double>(state.iterations());
}
// The explicit names replace the template spelling in the table and are what a filter on the
// command line matches.
BENCHMARK(BM_Join<EngineJoin>)->Name("BM_JoinEngineCursor")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Join<RawJoin>)->Name("BM_JoinRawSqlite")->Unit(benchmark::kMillisecond);

// Both paths in turn in every iteration, each timed on this thread's CPU clock, so that the ratio
// holds on a machine busy with other work.
void BM_JoinEngineOverRaw(benchmark::State& state) {
    const EngineJoin engine;
    const RawJoin raw;
    double engineSeconds = 0;
    double rawSeconds = 0;
    for (auto _ : state) {
        // Each side has its own pair of clock readings, so neither sum includes the other side's
        // work.
        double start = threadCpuSeconds();
        benchmark::DoNotOptimize(engine.run());
        engineSeconds += threadCpuSeconds() - start;
        start = threadCpuSeconds();
        benchmark::DoNotOptimize(raw.run());
        rawSeconds += threadCpuSeconds() - start;
    }
    // With 30 ms against 25 ms per pass the counter is 1.2. RatioReporter finds it by this name.
    state.counters["engine_over_raw"] = engineSeconds / rawSeconds;
}
// At least three seconds of measuring give the ratio many alternating passes to rest on.
BENCHMARK(BM_JoinEngineOverRaw)->Unit(benchmark::kMillisecond)->MinTime(3);

// The translator's own scaling: the allocator keeps freed memory (for the rest of this process, so
// this benchmark runs last), and both chains reuse memory already mapped.
void BM_TranslateChainScalingMappedMemory(benchmark::State& state) {
    // The trim threshold is how much free memory may gather at the top of the heap before glibc
    // returns it to the kernel. 256 * 1024 * 1024 is 268,435,456 bytes, far more than the few
    // megabytes a long translation needs.
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
    chainScaling(state, "chain_10000_over_1000");
}
// Benchmarks run in the order of their registration, so one added below this line would run with
// the changed allocator settings.
BENCHMARK(BM_TranslateChainScalingMappedMemory)->Unit(benchmark::kMillisecond)->MinTime(2);

// Console output, then the engine's CPU time over raw SQLite's for the join.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Picks the ratios out by counter name. A run without a given counter leaves the stored value
    // alone, so results of benchmarks reported in separate calls come together here for Finalize.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            const auto ratio = run.counters.find("engine_over_raw");
            if (ratio != run.counters.end())
                m_ratio = ratio->second.value;
            const auto chain = run.counters.find("chain_10000_over_1000");
            if (chain != run.counters.end())
                m_chainRatio = chain->second.value;
            const auto faulting = run.counters.find("chain_over_with_page_faults");
            if (faulting != run.counters.end())
                m_faultingChainRatio = faulting->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The library calls this after the last run, so the ratios come out below the finished table.
    // A ratio still at zero belongs to a benchmark that a filter left out, and its line is
    // skipped.
    void Finalize() override {
        ConsoleReporter::Finalize();
        if (m_ratio > 0)
            std::printf("join through the engine / raw SQLite (CPU time, alternating): %.3f\n", m_ratio);
        if (m_chainRatio > 0)
            std::printf(
                "translation of a 10,000-term chain / a 1,000-term chain (CPU time, at most 12): %.2f\n",
                m_chainRatio);
        // The same ratio again, in the form a script can gather. The leading :: is needed because
        // inside this namespace plain bench means engine::bench.
        if (m_chainRatio > 0)
            ::bench::printRatio("translation of a 10,000-term chain / a 1,000-term chain", m_chainRatio,
                                12.0);
        if (m_faultingChainRatio > 0)
            std::printf("the same with glibc returning each translation's memory to the kernel: %.2f\n",
                        m_faultingChainRatio);
    }

private:
    // Zero stands for not measured; a measured ratio is above it.
    double m_ratio = 0;
    double m_chainRatio = 0;
    double m_faultingChainRatio = 0;
};

} // namespace
} // namespace engine::bench

int main(int argc, char** argv) {
    // Takes the library's own flags out of argc and argv, so it has to run before the benchmarks
    // are chosen and started.
    benchmark::Initialize(&argc, argv);
    ::bench::printBaseline("the chain ratio's baseline: the translation of a 1,000-term chain");
    // This is the class defined above, not the one of the same name in the included header. It is
    // passed by address and must outlive the run.
    engine::bench::RatioReporter reporter;
    // Finalize is called from within this, so the ratios are already printed when it returns.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
