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
    EXPECT_EQ(run({QStringLiteral("--password"), QStringLiteral("Wrong987"), QStringLiteral("--screenshot"),
                   dir.filePath(QStringLiteral("shots"))}),
              1);
    EXPECT_TRUE(output.contains(QStringLiteral("ORA-01017"))) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("Wrong987")));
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
