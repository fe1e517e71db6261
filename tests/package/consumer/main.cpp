// A host of the suite, built only against the installed SDK: it opens its own session on the database
// that $ORVAN_CONFIG names, writes the session rows, loads the plug-in and walks its entries the way a
// host does. Each step prints a line; the first failure ends the run with status 1.
//
//   orvan-consumer ROOT     ROOT: where the packages were unpacked; every library of ours must come from it

#include <engine/Connection.h>
#include <engine/Settings.h>
#include <orvan/liberacao.h>
#include <orvan/pesquisa.h>
#include <orvan/version.h>
#include <suite_db/SuiteDb.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <dlfcn.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace {

[[noreturn]] void fail(const std::string& what) {
    std::cerr << "orvan-consumer: " << what << "\n";
    std::exit(1);
}

void step(const std::string& what) {
    std::cout << "orvan-consumer: " << what << std::endl;
}

std::string setting(const char* key) {
    const auto value = engine::Settings::instance().value("library", key);
    if (!value || value->empty())
        fail(std::string("the settings file has no [library] ") + key);
    return *value;
}

// The session a suite's host sets up before it hands the connection over: the plug-in adopts it as it is.
engine::Connection openHostSession() {
    engine::Settings::instance().loadFromEnvironment();
    engine::Connection connection =
        engine::Connection::open(setting("server_name"), setting("user_name"), setting("password"));
    connection.execute("SET ROLE ORVAN_USER IDENTIFIED BY " + setting("role_password"));
    connection.execute("BEGIN ORVAN.SET_NLS_PARAMETERS; END;");
    connection.execute("BEGIN ORVAN.PKG_ORVAN.SET_EMPRESA(1); END;");
    const std::vector<std::pair<std::string, std::string>> parameters = {
        {"SERVER NAME", setting("server_name")},
        {"USER NAME", setting("user_name")},
        {"DEFAULT COMPANY", "1"},
        {"LANGUAGE", "1"},
    };
    int position = 0;
    for (const auto& [name, value] : parameters) {
        engine::Params row;
        row.set("name", "*BDE*" + name);
        row.set("c_value", value);
        row.set("n_value", ++position);
        connection.execute(
            "insert into orvan.orvan_session (name, c_value, n_value) values (:name, :c_value, :n_value)",
            row);
    }
    return connection;
}

template <typename Proc> Proc entry(void* library, const char* name) {
    void* symbol = dlsym(library, name);
    if (symbol == nullptr)
        fail(std::string("the plug-in has no entry ") + name);
    return reinterpret_cast<Proc>(symbol);
}

// One engine in the process, and it is the staged one: the host's handle means nothing to another copy.
void checkLoadedFrom(const std::string& root) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    std::vector<std::string> engines;
    while (std::getline(maps, line)) {
        const auto slash = line.find('/');
        if (slash == std::string::npos || line.find("/liborvan_") == std::string::npos)
            continue;
        const std::string path = line.substr(slash);
        if (!path.starts_with(root + "/"))
            fail("loaded from outside the staging root: " + path);
        if (path.find("/liborvan_engine.so") != std::string::npos &&
            (engines.empty() || engines.back() != path))
            engines.push_back(path);
    }
    if (engines.size() != 1)
        fail("expected one engine in the process, found " + std::to_string(engines.size()));
}

// Lets the screens run what they queued (show handlers, first searches) for a moment.
void settle() {
    QEventLoop loop;
    QTimer::singleShot(300, &loop, &QEventLoop::quit);
    loop.exec();
}

// Any modal window here is a fault (a database error reaches the operator as the error dialog).
void failOnModalWindows(QTimer& watch) {
    QObject::connect(&watch, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            const auto* box = qobject_cast<QMessageBox*>(modal);
            fail("a modal window opened: " + modal->objectName().toStdString() + " " +
                 (box ? box->text() : modal->windowTitle()).toStdString());
        }
    });
    watch.start(50);
}

QWidget* visibleTopLevel(const char* name) {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == QLatin1String(name) && window->isVisible())
            return window;
    return nullptr;
}

// Opens the customer search and cancels it once its rows are on screen.
void searchAndCancel(const orvan::PesquisasGlobais& dialogs) {
    if (dialogs.F_PesquisaGlobal5 == nullptr)
        fail("PesquisasGlobais() gives no F_PesquisaGlobal5");
    int rowsShown = -1;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (dialog == nullptr || dialog->objectName() != QLatin1String("F_PesquisaGlobal5"))
            return;
        auto* grid = dialog->findChild<QAbstractItemView*>(QStringLiteral("DBGrid1"));
        auto* cancel = dialog->findChild<QAbstractButton*>(QStringLiteral("B_Cancela"));
        if (grid == nullptr || cancel == nullptr)
            fail("the search dialog has no DBGrid1 or B_Cancela");
        rowsShown = grid->model() ? grid->model()->rowCount() : 0;
        poll.stop();
        cancel->click();
    });
    poll.start(50);
    const QVariant chosen =
        dialogs.F_PesquisaGlobal5->Open(QStringLiteral("select ID_ENTIDADE, NOME from orvan_ven.entidade"), 1,
                                        2, 3, orvan::pgWordSearch, QStringLiteral("NOME"));
    if (rowsShown < 0)
        fail("the search dialog never showed");
    if (rowsShown == 0)
        fail("the search dialog showed no customer of the demo database");
    if (!chosen.isNull())
        fail("a cancelled search returned " + chosen.toString().toStdString());
    step("searched " + std::to_string(rowsShown) + " customers and cancelled");
}

int run(const std::string& root) {
    suite_db::install();
    engine::Connection host = openHostSession();
    step("host session open on " + setting("server_name"));

    void* plugin = dlopen(ORVAN_PLUGIN, RTLD_NOW | RTLD_NODELETE);
    if (plugin == nullptr)
        fail(std::string("cannot load the plug-in: ") + dlerror());
    checkLoadedFrom(root);
    step(std::string("loaded ") + ORVAN_PLUGIN);

    entry<DBSyncProc>(plugin, "DBSync")(0, host.handle(), 0);
    // The plug-in reads its parameters on the host's connection and deletes them.
    if (!host.fetchAll("select name from orvan.orvan_session").rows.empty())
        fail("DBSync left the session rows in place");
    step("DBSync took the host's connection");

    searchAndCancel(*entry<PesquisasGlobaisProc>(plugin, "PesquisasGlobais")());

    QTimer watch;
    failOnModalWindows(watch);
    entry<Ex_F_LiberacaoCotaOCProc>(plugin, "Ex_F_LiberacaoCotaOC")(0, false);
    settle();
    QWidget* screen = visibleTopLevel("F_LiberacaoCotaOC");
    if (screen == nullptr)
        fail("Ex_F_LiberacaoCotaOC showed no F_LiberacaoCotaOC");
    screen->close();
    settle();
    watch.stop();
    if (visibleTopLevel("F_LiberacaoCotaOC") != nullptr)
        fail("F_LiberacaoCotaOC did not close");
    step("opened and closed the price-release screen");

    entry<LibExitProc>(plugin, "LibExit")();
    host.close();
    step("LibExit; done with the plug-in " ORVAN_VERSION_STRING);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2)
        fail("usage: orvan-consumer ROOT");
    QApplication application(argc, argv);
    // A dialog that never closes would hold the run forever.
    QTimer::singleShot(60000, [] { fail("gave up after a minute"); });
    try {
        return run(argv[1]);
    } catch (const std::exception& error) {
        fail(error.what());
    }
}
