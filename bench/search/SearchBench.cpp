// TF_PesquisaGlobal5 on 50,000 customers: the dialog opens on the whole result, the operator searches
// (a fifth of the rows stay) and cancels. The raw side runs the same two composed statements through
// the engine and reads every row, which is the work the dialog cannot avoid; the difference is the
// dialog's own cost (widgets, the data set in memory, the grid).

#include "framework/C_PesquisaGlobal5.h"
#include "framework/C_PesquisaGlobalTexto.h"
#include "platform/controls/SpeedButton.h"
#include "platform/data/Database.h"
#include "platform/data/Query.h"

#include <engine/Connection.h>
#include <engine/Settings.h>
#include <suite_db/Fixture.h>
#include <suite_db/SuiteDb.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>

namespace {

constexpr const char* Alias = "BENCH_SEARCH";
constexpr const char* User = "PESQUISADOR";
constexpr const char* Password = "Bench-Search-1";
constexpr int Rows = 50000;

const QString Statement = QStringLiteral("select ID_ENTIDADE, NOME, CPF_CNPJ from orvan_ven.entidade");
const QString Busca = QStringLiteral("souza");
const char* const Sobrenomes[] = {"SILVA", "SOUZA", "PEREIRA", "OLIVEIRA", "COSTA"};

class Setup {
public:
    static Setup& instance() {
        static Setup setup;
        return setup;
    }

    TF_PesquisaGlobal5& dialog() { return *m_dialog; }
    engine::Connection& raw() { return m_raw; }

    void shutdown() {
        m_dialog.reset();
        m_database.reset();
        m_raw.close();
    }

private:
    Setup() {
        if (!m_dir.isValid())
            throw std::runtime_error("cannot create a temporary folder");
        const std::string path = m_dir.filePath(QStringLiteral("bench.db")).toStdString();
        suite_db::install();
        suite_db::createSchema(path);
        {
            suite_db::Fixture rows(path);
            rows.begin();
            for (int id = 1; id <= Rows; ++id)
                rows.execute("INSERT INTO ORVAN_VEN__ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ) VALUES (" +
                             std::to_string(id) + ", 'CLIENTE " + std::to_string(id) + " " +
                             Sobrenomes[id % 5] + "', '" + std::to_string(10000000000LL + id) + "')");
            rows.commit();
        }
        suite_db::createLogin(path, User, Password);
        engine::Settings::instance().set("aliases", Alias, path);
        m_database = std::make_unique<platform::data::Database>();
        m_database->setDatabaseName(QStringLiteral("Data_Base"));
        m_database->setLoginPrompt(false);
        m_database->setParams({QStringLiteral("SERVER NAME=") + QLatin1String(Alias),
                               QStringLiteral("USER NAME=") + QLatin1String(User),
                               QStringLiteral("PASSWORD=") + QLatin1String(Password)});
        m_raw = engine::Connection::open(Alias, User, Password);
        m_dialog = std::make_unique<TF_PesquisaGlobal5>();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<platform::data::Database> m_database;
    engine::Connection m_raw;
    std::unique_ptr<TF_PesquisaGlobal5> m_dialog;
};

void BM_PesquisaGlobal5(benchmark::State& state) {
    TF_PesquisaGlobal5& dialog = Setup::instance().dialog();
    int found = 0;
    for (auto _ : state) {
        // The operator's part runs once the dialog is up: a search that leaves many rows, then Cancela.
        QTimer::singleShot(0, &dialog, [&dialog, &found] {
            dialog.RadioMaiuscula->setChecked(true);
            dialog.Word_Search->setText(Busca);
            dialog.B_Localiza->click();
            found = dialog.Query->recordCount();
            dialog.B_Cancela->click();
        });
        benchmark::DoNotOptimize(dialog.Open(Statement, 1, 2, 3, orvan::pgWordSearch, QString()));
    }
    if (found != Rows / 5)
        state.SkipWithError("the search did not leave a fifth of the rows");
}

void BM_PesquisaGlobal5Raw(benchmark::State& state) {
    engine::Connection& raw = Setup::instance().raw();
    const QStringList open = pesquisa::composedStatement(Statement);
    QStringList searched = open;
    pesquisa::replaceCondition(searched,
                               pesquisa::searchCondition(QStringLiteral("NOME"), QStringLiteral("Contendo"),
                                                         Busca, pesquisa::ModoCaixa::Maiusculas));
    const std::string first = open.join(u'\n').toStdString();
    const std::string second = searched.join(u'\n').toStdString();
    size_t found = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(raw.fetchAll(first));
        found = raw.fetchAll(second).rows.size();
    }
    if (found != Rows / 5)
        state.SkipWithError("the search did not leave a fifth of the rows");
}

// The same two statements through the data-set layer alone (no dialog, no grid): what the dialog
// costs beyond it is its own.
void BM_PesquisaGlobal5Query(benchmark::State& state) {
    Setup::instance();
    const QStringList open = pesquisa::composedStatement(Statement);
    QStringList searched = open;
    pesquisa::replaceCondition(searched,
                               pesquisa::searchCondition(QStringLiteral("NOME"), QStringLiteral("Contendo"),
                                                         Busca, pesquisa::ModoCaixa::Maiusculas));
    platform::data::Query query;
    query.setDatabaseName(QStringLiteral("Data_Base"));
    int found = 0;
    for (auto _ : state) {
        query.setSql(open);
        query.open();
        query.close();
        query.setSql(searched);
        query.open();
        found = query.recordCount();
        query.close();
    }
    if (found != Rows / 5)
        state.SkipWithError("the search did not leave a fifth of the rows");
}

BENCHMARK(BM_PesquisaGlobal5)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PesquisaGlobal5Query)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PesquisaGlobal5Raw)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Keeps each benchmark's time so that the ratio of the dialog over its raw work can be printed.
class TimeKeeper : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Iteration)
                m_times[run.run_name.function_name] = {run.GetAdjustedCPUTime(), run.GetAdjustedRealTime()};
        ConsoleReporter::ReportRuns(runs);
    }

    void printRatio() const {
        const auto dialog = m_times.find("BM_PesquisaGlobal5");
        const auto raw = m_times.find("BM_PesquisaGlobal5Raw");
        if (dialog == m_times.end() || raw == m_times.end())
            return;
        std::printf("TF_PesquisaGlobal5 over its raw work: %.2f CPU, %.2f wall (target: at most 1.30)\n",
                    dialog->second.first / raw->second.first, dialog->second.second / raw->second.second);
    }

private:
    std::map<std::string, std::pair<double, double>> m_times;
};

void quietPlatform(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // The offscreen platform says on every shown window that it cannot raise it.
    if (!message.startsWith(QStringLiteral("This plugin does not support")))
        qt_message_output(type, context, message);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietPlatform);
    {
        QApplication application(argc, argv);
        TimeKeeper times;
        benchmark::RunSpecifiedBenchmarks(&times);
        Setup::instance().shutdown();
        times.printRatio();
    }
    benchmark::Shutdown();
    return 0;
}
