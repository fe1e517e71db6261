// TF_PesquisaGlobal5 on 50,000 customers: the dialog opens on the whole result, the operator searches
// (a fifth of the rows stay) and cancels. The raw side steps the same two composed statements, in the
// engine's own SQLite text, on the dialog's connection and reads every cell, as the data set does
// when it fetches: the work the dialog cannot avoid. The difference is the dialog's own cost
// (widgets, the data set in memory, the grid).

#include "RatioReporter.h"
#include "RawSteps.h"
#include "TurnTimes.h"

#include "framework/C_PesquisaGlobal5.h"
#include "framework/C_PesquisaGlobalTexto.h"
#include "platform/controls/SpeedButton.h"
#include "platform/data/Database.h"
#include "platform/data/Query.h"

#include <engine/ServerModule.h>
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
    sqlite3* raw() { return m_raw; }

    void shutdown() {
        m_dialog.reset();
        m_database.reset();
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
        // The dialog's own connection, opened here so that its SQLite handle is seen for the raw side.
        engine::registerServerModule({"bench-search-raw-handle",
                                      [this](sqlite3* db) {
                                          if (m_raw == nullptr)
                                              m_raw = db;
                                      },
                                      {},
                                      {}});
        m_database->open();
        if (m_raw == nullptr)
            throw std::runtime_error("the dialog's SQLite handle was not seen");
        m_dialog = std::make_unique<TF_PesquisaGlobal5>();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<platform::data::Database> m_database;
    sqlite3* m_raw = nullptr;
    std::unique_ptr<TF_PesquisaGlobal5> m_dialog;
};

// The dialog's open, search and cancel, and its raw statements, in turn.
void BM_PesquisaGlobal5(benchmark::State& state) {
    TF_PesquisaGlobal5& dialog = Setup::instance().dialog();
    sqlite3* raw = Setup::instance().raw();
    const QStringList open = pesquisa::composedStatement(Statement);
    QStringList searched = open;
    pesquisa::replaceCondition(searched,
                               pesquisa::searchCondition(QStringLiteral("NOME"), QStringLiteral("Contendo"),
                                                         Busca, pesquisa::ModoCaixa::Maiusculas));
    bench::RawStatement first(raw, open.join(u'\n').toStdString());
    bench::RawStatement second(raw, searched.join(u'\n').toStdString());
    bench::TurnTimes times;
    int found = 0;
    int foundRaw = 0;
    for (auto _ : state) {
        // The operator's part runs once the dialog is up: a search that leaves many rows, then Cancela.
        QTimer::singleShot(0, &dialog, [&dialog, &found] {
            dialog.RadioMaiuscula->setChecked(true);
            dialog.Word_Search->setText(Busca);
            dialog.B_Localiza->click();
            found = dialog.Query->recordCount();
            dialog.B_Cancela->click();
        });
        times.screen([&] { return dialog.Open(Statement, 1, 2, 3, orvan::pgWordSearch, QString()); });
        foundRaw = times.raw([&] {
            benchmark::DoNotOptimize(first.readEveryCell());
            return second.readEveryCell();
        });
    }
    if (found != Rows / 5 || foundRaw != Rows / 5)
        state.SkipWithError("the search did not leave a fifth of the rows");
    times.report(state);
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
        bench::printBaseline(
            "the dialog's two composed statements in the engine's own SQLite text, stepped on "
            "its connection, every cell read by type");
        bench::RatioReporter times;
        benchmark::RunSpecifiedBenchmarks(&times);
        Setup::instance().shutdown();
        times.printCounterRatio("TF_PesquisaGlobal5 open, search, cancel / raw steps", "BM_PesquisaGlobal5",
                                "screen", "raw", 1.30);
    }
    benchmark::Shutdown();
    return 0;
}
