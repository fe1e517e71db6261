// One library's whole life, in order, in a host without Qt of its own: loaded (it makes the
// QApplication), used before DBSync (it connects by itself), synchronised, exited; then every entry
// refuses to run.

#include "ModalWatcher.h"
#include "Plugin.h"
#include "SuiteFixture.h"

#include <engine/Connection.h>

#include <gtest/gtest.h>

#include <QPointer>

#include <functional>

TEST(Lifecycle, FromLoadToLibExit) {
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    SuiteFixture suite;
    Plugin& plugin = Plugin::load();
    ASSERT_NE(qobject_cast<QApplication*>(QCoreApplication::instance()), nullptr);

    // No DBSync yet: the first query connects with the default parameters and the after-connect
    // steps (role, language settings, company) must succeed for the screen to open.
    {
        ModalWatcher watcher;
        plugin.Ex_F_LiberacaoCotaOC(0, true);
        ASSERT_EQ(watcher.seen().size(), 1u);
        EXPECT_EQ(watcher.seen()[0].name, "F_LiberacaoCotaOC");
    }
    EXPECT_TRUE(libraryProperty("Database1", "connected").toBool());
    EXPECT_FALSE(libraryProperty("Database1", "adopted").toBool());
    EXPECT_EQ(topLevelCount("ApplicationWindow"), 0) << "the hidden window comes with DBSync";

    engine::Connection host =
        engine::Connection::open(SuiteFixture::Alias, SuiteFixture::User, SuiteFixture::Password);
    plugin.DBSync(0, host.handle(), 0);
    EXPECT_TRUE(libraryProperty("Database1", "adopted").toBool());
    EXPECT_EQ(topLevelCount("ApplicationWindow"), 1);

    // The search dialogs were created hidden at load, one of each, and serve the suite's screens.
    const PesquisasGlobaisProc pesquisas = plugin.PesquisasGlobais;
    const char* const dialogs[] = {"F_PesquisaGlobal", "F_PesquisaGlobal2", "F_PesquisaGlobal5",
                                   "F_PesquisaGlobal5Report"};
    for (const char* dialog : dialogs)
        EXPECT_EQ(topLevelCount(dialog), 1) << dialog;
    const orvan::PesquisasGlobais* loaded = pesquisas();
    ASSERT_TRUE(loaded->F_PesquisaGlobal && loaded->F_PesquisaGlobal2 && loaded->F_PesquisaGlobal5 &&
                loaded->F_PesquisaGlobal5Report);
    {
        ModalWatcher watcher;
        const QVariant chosen = loaded->F_PesquisaGlobal5->Open(
            QStringLiteral("select codigo_empresa, razao_social from orvan_fis.empresa"), 1, 2, 1,
            orvan::pgWordSearch, QString());
        EXPECT_TRUE(chosen.isNull()) << "closed without a choice";
        ASSERT_EQ(watcher.seen().size(), 1u);
        EXPECT_EQ(watcher.seen()[0].name, "F_PesquisaGlobal5");
    }

    QPointer<QObject> module = libraryObject("DataModule_Library");
    ASSERT_TRUE(module);
    plugin.LibExit();
    EXPECT_FALSE(module) << "LibExit frees the data module";
    const orvan::PesquisasGlobais* exited = pesquisas();
    EXPECT_FALSE(exited->F_PesquisaGlobal || exited->F_PesquisaGlobal2 || exited->F_PesquisaGlobal5)
        << "LibExit frees the three pick-a-row dialogs";
    for (const char* dialog : {"F_PesquisaGlobal", "F_PesquisaGlobal2", "F_PesquisaGlobal5"})
        EXPECT_EQ(topLevelCount(dialog), 0) << dialog;
    EXPECT_NE(exited->F_PesquisaGlobal5Report, nullptr) << "the multi-select dialog goes at unload";
    EXPECT_TRUE(host.isOpen()) << "freeing the adopted connection leaves the host's open";
    EXPECT_EQ(host.fetchAll("select 1 from dual").rows.size(), 1u);

    // Out of order: clear errors, not crashes.
    const auto expectRefused = [](const char* entry, const std::function<void()>& call) {
        try {
            call();
            ADD_FAILURE() << entry << " ran after LibExit";
        } catch (const std::exception& error) {
            EXPECT_NE(std::string(error.what()).find("LibExit"), std::string::npos) << error.what();
        }
    };
    expectRefused("DBSync", [&] { plugin.DBSync(0, host.handle(), 0); });
    expectRefused("Ex_F_LiberacaoCotaOC", [&] { plugin.Ex_F_LiberacaoCotaOC(0, false); });
    expectRefused("LibExit", [&] { plugin.LibExit(); });
}
