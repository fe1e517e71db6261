// orvan-host, run as a person would run it, on a small stand-in database.

#include "SuiteFixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

class HostTest : public testing::Test {
protected:
    void SetUp() override {
        config = dir.filePath(QStringLiteral("orvan.ini"));
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            QStringLiteral(
                "[aliases]\n%1=%2\n[library]\nserver_name=%1\nuser_name=%3\npassword=%4\nrole_password=%5\n")
                .arg(QString::fromLatin1(SuiteFixture::Alias),
                     QString::fromStdString(testAliasValue(suite.path())),
                     QString::fromLatin1(SuiteFixture::User), QString::fromLatin1(SuiteFixture::Password),
                     QString::fromLatin1(SuiteFixture::RolePassword))
                .toUtf8());
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    int run(const QStringList& arguments) {
        QProcess host;
        host.setProgram(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("orvan-host")));
        host.setArguments(QStringList{QStringLiteral("--config"), config} + arguments);
        host.setProcessChannelMode(QProcess::MergedChannels);
        host.start();
        EXPECT_TRUE(host.waitForFinished(60000));
        output = QString::fromUtf8(host.readAll());
        return host.exitCode();
    }

    SuiteFixture suite;
    QTemporaryDir dir;
    QString config;
    QString output;
};

TEST_F(HostTest, OpensTheListScreenOnItsConnectionAndEndsCleanly) {
    const QString shots = dir.filePath(QStringLiteral("shots"));
    EXPECT_EQ(run({QStringLiteral("--screenshot"), shots, QStringLiteral("--language"), QStringLiteral("2")}),
              0)
        << output.toStdString();
    EXPECT_TRUE(QFile::exists(QDir(shots).filePath(QStringLiteral("F_LiberacaoCotaOC.png"))))
        << output.toStdString();
    EXPECT_FALSE(output.contains(QString::fromLatin1(SuiteFixture::Password)));
    EXPECT_FALSE(output.contains(QString::fromLatin1(SuiteFixture::RolePassword)));
}

TEST_F(HostTest, OpensEachSearchDialogOnTheDemoStatements) {
    const QString shots = dir.filePath(QStringLiteral("shots"));
    const char* const dialogs[][2] = {{"global", "F_PesquisaGlobal"},
                                      {"global2", "F_PesquisaGlobal2"},
                                      {"global5", "F_PesquisaGlobal5"},
                                      {"global5report", "F_PesquisaGlobal5Report"}};
    for (const auto& [option, name] : dialogs) {
        EXPECT_EQ(run({QStringLiteral("--screenshot"), shots, QStringLiteral("--pesquisa"),
                       QString::fromLatin1(option)}),
                  0)
            << output.toStdString();
        EXPECT_TRUE(QFile::exists(QDir(shots).filePath(QString::fromLatin1(name) + QStringLiteral(".png"))))
            << name;
        EXPECT_TRUE(output.contains(QStringLiteral("(nenhum)"))) << "cancelled: " << output.toStdString();
    }
    EXPECT_EQ(run({QStringLiteral("--pesquisa"), QStringLiteral("global9")}), 1);
    EXPECT_TRUE(output.contains(QStringLiteral("--pesquisa takes"))) << output.toStdString();
}

TEST_F(HostTest, AWrongLoginIsReportedWithoutThePassword) {
    const QString passwordFile = dir.filePath(QStringLiteral("senha"));
    QFile file(passwordFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Wrong987\n");
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(run({QStringLiteral("--password-file"), passwordFile, QStringLiteral("--screenshot"),
                   dir.filePath(QStringLiteral("shots"))}),
              1);
    EXPECT_TRUE(output.contains(QStringLiteral("ORA-01017"))) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("Wrong987")));
}

// ps shows every program's arguments to every user of the machine.
TEST_F(HostTest, APasswordOnTheCommandLineIsRefused) {
    EXPECT_EQ(run({QStringLiteral("--password"), QString::fromLatin1(SuiteFixture::Password),
                   QStringLiteral("--screenshot"), dir.filePath(QStringLiteral("shots"))}),
              1);
    EXPECT_TRUE(output.contains(QStringLiteral("a password on the command line is seen by every user")))
        << output.toStdString();
    EXPECT_FALSE(QDir(dir.filePath(QStringLiteral("shots"))).exists()) << "nothing ran";
}

// A database that lacks a table the detail reads: its error dialog comes up where no step of the tour
// waits for one. The unattended run pictures it, closes it, walks the rest of the tour and ends by
// saying what it met, instead of waiting for a person.
TEST_F(HostTest, AnUnattendedRunClosesAWindowItDidNotExpectAndSaysSo) {
    {
        suite_db::Fixture rows(suite.path());
        rows.addReferenceData();
        rows.execute("UPDATE ORVAN_PEC__PARAMETRO_ORDEM_COMPRA_GADO SET UTILIZA_LIBERACAO_PRECO = 1");
        const long long ordem = rows.addOrder({});
        rows.addItem({.ordem = ordem, .situacao = "A"});
        rows.addPriceLine({.lote = rows.addLot({.ordem = ordem})});
        rows.execute("DROP TABLE ORVAN_PEC__LOTE_ABATE_PRECO_LIBERADO");
    }
    const QDir shots(dir.filePath(QStringLiteral("shots")));
    // The run's own limit stays under the wait here, so that a run that hangs again says so itself.
    EXPECT_EQ(run({QStringLiteral("--screenshot"), shots.path(), QStringLiteral("--timeout"),
                   QStringLiteral("50")}),
              1)
        << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("windows no step of the run expected")))
        << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("inesperada-1-F_Erro.png"))) << output.toStdString();
    for (const char* picture : {"inesperada-1-F_Erro.png", "F_LiberacaoCotaOC.png", "F_Erro.png",
                                "F_ProcessarContabilizacaoInconsistencia.png"})
        EXPECT_TRUE(QFile::exists(shots.filePath(QString::fromLatin1(picture)))) << picture;
}

// Whatever holds an unattended run, it ends within its limit, with a message and an exit code of
// its own.
TEST_F(HostTest, AnUnattendedRunEndsAtItsLimit) {
    const QString shots = dir.filePath(QStringLiteral("shots"));
    EXPECT_EQ(
        run({QStringLiteral("--screenshot"), shots, QStringLiteral("--timeout"), QStringLiteral("0.05")}), 3)
        << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("did not end within 0.05 s"))) << output.toStdString();
}

// The demo's fault switches are no options of a site's host: only the named setting brings them.
TEST_F(HostTest, DemoFaultSwitchesNeedTheirSetting) {
    const QStringList arguments{QStringLiteral("--erro-banco"), QStringLiteral("--pesquisa"),
                                QStringLiteral("global9")};
    EXPECT_EQ(run(arguments), 1);
    EXPECT_TRUE(output.contains(QStringLiteral("Unknown option 'erro-banco'"))) << output.toStdString();
    EXPECT_EQ(run({QStringLiteral("--help")}), 0);
    EXPECT_FALSE(output.contains(QStringLiteral("contabiliza"))) << output.toStdString();

    qputenv("ORVAN_DEMO_FAULTS", "1");
    EXPECT_EQ(run(arguments), 1);
    EXPECT_TRUE(output.contains(QStringLiteral("--pesquisa takes")))
        << "the switch is taken: " << output.toStdString();
    EXPECT_EQ(run({QStringLiteral("--help")}), 0);
    EXPECT_TRUE(output.contains(QStringLiteral("--contabiliza"))) << output.toStdString();
    qunsetenv("ORVAN_DEMO_FAULTS");
}

// Qt has a -plugin option of its own; both spellings of ours must reach the host, never Qt.
TEST_F(HostTest, PluginOptionIsTheHostsInBothSpellings) {
    const QString missing = dir.filePath(QStringLiteral("sem-plugin.so"));
    for (const QStringList& arguments : {QStringList{QStringLiteral("--plugin"), missing},
                                         QStringList{QStringLiteral("--plugin=") + missing}}) {
        EXPECT_EQ(run(arguments +
                      QStringList{QStringLiteral("--screenshot"), dir.filePath(QStringLiteral("shots"))}),
                  1);
        EXPECT_TRUE(output.contains(QStringLiteral("cannot load the plug-in: ") + missing))
            << output.toStdString();
    }
}

} // namespace
