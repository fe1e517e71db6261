/*
 * Prepares the one setting that the release benchmarks share: a temporary database with orders,
 * lots and price lines, a host session on it, the library's data module on the same handle, and
 * the list screen. The constructor works in that order because each step needs the one before, and
 * the destructor takes the screen, module and session down in reverse. Between measurements
 * undoReleases returns the stored rows to their unreleased state through the captured raw handle.
 */
#include "ScreenSetup.h"

#include "data/U_Datamodule_Library.h"
#include "platform/core/FormatSettings.h"
#include "platform/data/Query.h"
#include "platform/ui/Application.h"
#include "release/U_LiberacaoCotaOC.h"

#include <engine/ServerModule.h>
#include <engine/Settings.h>
#include <suite_db/Fixture.h>
#include <suite_db/SuiteDb.h>

#include <sqlite3.h>

#include <QCoreApplication>

#include <stdexcept>

namespace {

constexpr const char* Alias = "BENCH_RELEASE";
constexpr const char* User = "LIBERADOR";
constexpr const char* Password = "Bench-Release-1";
constexpr int Empresa = 1;

std::unique_ptr<ScreenSetup> g_setup;

// Set while the host connection opens, so that only its handle is taken for the raw side.
sqlite3** g_capture = nullptr;

void exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // The message is copied first because SQLite allocated it and it has to be freed before
        // the throw.
        const std::string text = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error(text);
    }
}

} // namespace

// Built on first use with default contents. A call after shutdown would build a new setting.
ScreenSetup& ScreenSetup::instance() {
    if (!g_setup)
        g_setup = std::make_unique<ScreenSetup>(Contents{});
    return *g_setup;
}

// Needs the QApplication still alive, as a widget is deleted here. Statements prepared on the raw
// handle must be finalized before this closes the connection.
void ScreenSetup::shutdown() {
    g_setup.reset();
}

ScreenSetup::ScreenSetup(const Contents& contents) {
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
    const std::string path = m_dir.filePath(QStringLiteral("bench.db")).toStdString();
    // The static runs the registration once per process, however many settings are built. It must
    // precede connectLibrary, whose open relies on the registered callback to deliver the handle.
    static const bool registered = [] {
        suite_db::install();
        engine::registerServerModule({"bench-release-raw-handle",
                                      [](sqlite3* db) {
                                          if (g_capture != nullptr)
                                              *g_capture = db;
                                      },
                                      {},
                                      {}});
        return true;
    }();
    (void)registered;
    fillDatabase(path, contents);
    connectLibrary(path);
    openList();
}

// The list screen goes before the data module, and the session closes last because the module's
// database works on its handle.
ScreenSetup::~ScreenSetup() {
    delete m_list;
    delete DataModule_Library.data();
    m_host.close();
}

// Every line is above the quota price and above the calculated price, so the grid shows them all;
// the orders buy by live weight, so both weight types show and each lot groups into two.
void ScreenSetup::fillDatabase(const std::string& path, const Contents& contents) {
    suite_db::createSchema(path);
    suite_db::Fixture rows(path);
    rows.begin();
    rows.addReferenceData();
    suite_db::Company company;
    company.codigo = Empresa;
    company.utilizaLiberacaoPreco = 1;
    rows.addCompany(company);
    for (int especie :
         {suite_db::ref::especieBoi, suite_db::ref::especieVaca, suite_db::ref::especieNovilha}) {
        suite_db::Quota quota;
        quota.especie = especie;
        rows.addQuota(quota);
    }
    suite_db::Item item;
    item.situacao = "A";
    // These orders get an item but no lots, and their ids are not kept, so showOrder cannot reach
    // them by index.
    for (const auto& [day, orders] : contents.days) {
        suite_db::Order order;
        order.empresa = Empresa;
        order.dataAbate = day;
        for (int i = 0; i < orders; ++i) {
            item.ordem = rows.addOrder(order);
            rows.addItem(item);
        }
    }

    struct Classe {
        int classificacao;
        int especie;
    };
    const Classe classes[] = {{suite_db::ref::classificacaoBoi, suite_db::ref::especieBoi},
                              {suite_db::ref::classificacaoVaca, suite_db::ref::especieVaca},
                              {suite_db::ref::classificacaoNovilha, suite_db::ref::especieNovilha},
                              {suite_db::ref::classificacaoBoiValor, suite_db::ref::especieBoi}};
    // Each entry makes one order, and m_ordens and m_linhas grow together, so one index serves
    // both.
    for (const int lines : contents.linesPerOrder) {
        suite_db::Order order;
        order.empresa = Empresa;
        order.pesoMorto = 0;
        const long long ordem = m_ordens.emplace_back(rows.addOrder(order));
        item.ordem = ordem;
        rows.addItem(item);
        // The reference stays valid through the loops below, since the vector next grows only at
        // the following order.
        std::vector<long long>& linhas = m_linhas.emplace_back();
        for (int numero = 1; numero <= Lots; ++numero) {
            suite_db::Lot lot;
            lot.ordem = ordem;
            lot.numeroLote = numero;
            const long long lote = rows.addLot(lot);
            // Integer division: each lot gets the same number of lines, and a remainder is
            // dropped.
            for (int i = 0; i < lines / Lots; ++i) {
                const Classe& classe = classes[i % std::size(classes)];
                suite_db::PriceLine line;
                line.lote = lote;
                line.classificacao = classe.classificacao;
                line.especieNota = classe.especie;
                line.especiePauta = classe.especie;
                // Lines alternate between the two weight types, so a lot needs at least two lines
                // to show both. As the classes repeat every four lines, a class keeps its type: i
                // = 0 and i = 4 are both the first class with "M".
                line.tipoPeso = i % 2 == 0 ? "M" : "V";
                line.quantidade = 5 + i % 7;
                // Runs from 320.00 to 329.75 in steps of 0.25 and starts over at i = 40.
                line.valorUnitario = 320.0 + (i % 40) * 0.25;
                linhas.push_back(rows.addPriceLine(line));
            }
        }
    }
    // Committed before the login is created and the host connects, so that other connections see
    // the rows.
    rows.commit();
    rows.createLogin(User, Password, {Empresa});
    m_usuario = User;
    m_hoje = suite_db::storedDate("");
}

// What the host and DBSync do: the host opens the session and sets its company, the library's
// Data_Base adopts the handle.
void ScreenSetup::connectLibrary(const std::string& path) {
    engine::Settings::instance().set("aliases", Alias, path);
    // The callback writes m_raw while open runs. Clearing the pointer straight after keeps a later
    // connection from replacing the handle.
    g_capture = &m_raw;
    m_host = engine::Connection::open(Alias, User, Password);
    g_capture = nullptr;
    if (m_raw == nullptr)
        throw std::runtime_error("the host connection's SQLite handle was not seen");
    engine::Params params;
    params.set("empresa", Empresa);
    m_host.execute("BEGIN ORVAN.PKG_ORVAN.SET_EMPRESA(:empresa); END;", params);

    platform::ui::Application& application = platform::ui::Application::instance();
    DataModule_Library = new TDataModule_Library(application.owner());
    platform::FormatSettings::setShortDateFormat(QStringLiteral("dd/mm/yyyy"));
    // Screen and raw side now share one connection, so each sees the other's changes at once, and
    // a transaction begun by one holds for both.
    DataModule_Library->Database1->setHandle(m_host.handle());
}

void ScreenSetup::openList() {
    m_list = new TF_LiberacaoCotaOC();
    m_list->showNonModal();
    // Lets events queued by showing the screen run before its state is checked.
    QCoreApplication::processEvents();
    if (!m_list->vUtilizaLiberacaoPrecoLote)
        throw std::runtime_error("the company does not release per slaughter-lot price line");
    if (!m_ordens.empty())
        showOrder(0);
}

// The argument is an index into the orders created with lots, not an order id.
void ScreenSetup::showOrder(size_t order) {
    if (!m_list->Q_Principal->locate(QStringLiteral("ID_ORDEM_COMPRA_GADO"),
                                     static_cast<double>(ordem(order))))
        throw std::runtime_error("the list screen does not show the order");
}

// Clears both tables whole, not just one order; 'A' is the state fillDatabase gave every item.
// Open datasets are not refreshed here, so a caller must reopen them to see the change.
void ScreenSetup::undoReleases() {
    exec(m_raw, "DELETE FROM ORVAN_PEC__LOTE_ABATE_PRECO_LIBERADO");
    exec(m_raw, "UPDATE ORVAN_PEC__ITEM_ORDEM_COMPRA_GADO SET SITUACAO = 'A'");
}
