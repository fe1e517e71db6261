#include "SuiteFixture.h"

#include "data/U_Datamodule_Library.h"
#include "platform/data/Query.h"

#include <engine/Connection.h>
#include <engine/Error.h>
#include <engine/ServerModule.h>

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

// The data module on a fresh stand-in database, connecting by itself with its default parameters.
class DataModuleTest : public testing::Test {
protected:
    void SetUp() override { module = std::make_unique<TDataModule_Library>(); }

    // A value of the library's own session, read through Data_Base.
    QVariant sessionValue(const QString& select) {
        // The query shares the session of module->Database1 because it names the same database,
        // which lets it see session state such as the current company and the rows of
        // orvan_session.
        platform::data::Query query;
        query.setDatabaseName(QStringLiteral("Data_Base"));
        query.setSql({select});
        query.open();
        return query.field(0).value();
    }

    // Company 2 is stored in lower case with accents for the NomeEmpresa cases. The suite is
    // declared before the module, so it is destroyed after it and the database outlives the
    // connection.
    SuiteFixture suite{{company(1), company(2, "frigorífico são joão ltda"), company(3)}};
    std::unique_ptr<TDataModule_Library> module;
};

TEST_F(DataModuleTest, DefaultParametersTakeTheLoginFromTheSettings) {
    const platform::data::Database& database = *module->Database1;
    EXPECT_EQ(database.databaseName(), QStringLiteral("Data_Base"));
    EXPECT_EQ(database.params().size(), 21);
    EXPECT_EQ(database.paramValue(QStringLiteral("SERVER NAME")), QString::fromLatin1(SuiteFixture::Alias));
    EXPECT_EQ(database.paramValue(QStringLiteral("USER NAME")), QString::fromLatin1(SuiteFixture::User));
    EXPECT_EQ(database.paramValue(QStringLiteral("PASSWORD")), QString::fromLatin1(SuiteFixture::Password));
    EXPECT_EQ(database.paramValue(QStringLiteral("DEFAULT COMPANY")), QStringLiteral("1"));
    EXPECT_FALSE(database.loginPrompt());
    EXPECT_EQ(module->siLangDispatcher_Main->activeLanguage(), 1);
}

TEST_F(DataModuleTest, ConnectingByItselfEnablesTheRoleAndSetsLanguageAndCompany) {
    struct Case {
        const char* what;
        const char* defaultCompany; // nullptr: the line is missing
        int company;
    };
    const Case cases[] = {
        {"the default list", "1", 1},
        {"another company", "3", 3},
        {"missing", nullptr, 1},
        {"not a number", "abc", 1},
    };
    for (const Case& c : cases) {
        platform::data::Database& database = *module->Database1;
        // Closing makes the next query connect again with this case's parameters; otherwise it
        // would answer from the session of the previous case, with that case's company.
        database.close();
        QStringList params = TDataModule_Library::defaultParams();
        // Any existing company line goes before the case's own is added, so the list holds one
        // such line or, for nullptr, none. The value 3 thus gives DEFAULT COMPANY=3, while abc and
        // the missing line both fall back to company 1.
        params.removeIf(
            [](const QString& line) { return line.startsWith(QStringLiteral("DEFAULT COMPANY=")); });
        if (c.defaultCompany)
            params << QStringLiteral("DEFAULT COMPANY=") + QString::fromLatin1(c.defaultCompany);
        database.setParams(params);

        EXPECT_EQ(EmpresaAtual(), QVariant(c.company)) << c.what;
        EXPECT_EQ(sessionValue(QStringLiteral("select ORVAN.PKG_ORVAN.NLS_DEFINIDO from dual")).toInt(), 1)
            << c.what;
        EXPECT_FALSE(database.isAdopted());
    }
}

TEST_F(DataModuleTest, ARefusedRolePasswordStopsTheConnectionAndIsNeverShown) {
    // A password the statement cannot hold unquoted is stopped by the library before any SQL is sent;
    // one that fits is refused by the server.
    const std::string guard = "holds characters a role password cannot have";
    struct Case {
        std::string password;
        std::string expected;
    };
    const Case cases[] = {{"WRONG0PASSWORD", "ORA-01979"}, {"BAD' OR 'X", guard}, {"", guard}};
    for (const Case& c : cases) {
        engine::Settings::instance().set("library", "role_password", c.password);
        try {
            DataHoraServidor();
            ADD_FAILURE() << "connected with the role password '" << c.password << "'";
        } catch (const std::exception& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find(c.expected), std::string::npos) << c.password << ": " << message;
            // Searching for an empty string finds it at position 0 of every message, so the check
            // would fail without this condition.
            if (!c.password.empty()) {
                EXPECT_EQ(message.find(c.password), std::string::npos) << message;
            }
        }
        // A login that succeeded but was refused the role must not stay open, or later queries
        // would run without the role.
        EXPECT_FALSE(module->Database1->connected());
    }
}

// Zero and negative codes stand for all companies, and an unknown code such as 99 gives an empty
// name instead of an error. In são the s and o become capitals while ã stays, giving SãO.
TEST_F(DataModuleTest, NomeEmpresa) {
    struct Case {
        double codigo;
        const char* expected;
    };
    // Only a to z are upper-cased; accented letters keep their case as stored.
    const Case cases[] = {{0, "<Todas>"},
                          {-5, "<Todas>"},
                          {1, "FRIGORIFICO ORVAN LTDA"},
                          {2, "FRIGORíFICO SãO JOãO LTDA"},
                          {99, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(NomeEmpresa(c.codigo).toStdString(), c.expected) << c.codigo;
}

TEST_F(DataModuleTest, NomeEmpresaOfAllCompaniesNeedsNoDatabase) {
    // With an alias that does not exist, an attempt to connect would fail, so the fixed text has
    // to be returned before the database is touched.
    module->Database1->setParams({QStringLiteral("SERVER NAME=NO_SUCH_ALIAS")});
    EXPECT_EQ(NomeEmpresa(0), QStringLiteral("<Todas>"));
    EXPECT_EQ(NomeEmpresa(-5), QStringLiteral("<Todas>"));
    EXPECT_FALSE(module->Database1->connected());
}

TEST_F(DataModuleTest, SetEmpresaChangesTheSessionCompany) {
    module->SetEmpresa(2);
    EXPECT_EQ(EmpresaAtual(), QVariant(2));
}

TEST_F(DataModuleTest, DataHoraServidorFollowsTheServerClock) {
    engine::setServerClockOffsetSeconds(-86400);
    const QDateTime servidor = DataHoraServidor();
    engine::setServerClockOffsetSeconds(0);
    // The result is negative when the server is behind: one day back is -86400. The tolerance of 2
    // s below absorbs the time between the two readings and a dropped fraction of a second.
    const qint64 offset = QDateTime::currentDateTime().secsTo(servidor);
    EXPECT_NEAR(static_cast<double>(offset), -86400.0, 2.0);
}

TEST_F(DataModuleTest, TheTranslationFileSelectsItsSecondLanguageOrItsLast) {
    using platform::grid::GridLocalizer;
    GridLocalizer& localizer = GridLocalizer::instance();
    QTemporaryDir dir;
    const auto write = [&](const char* text) {
        const QString path = dir.filePath(QStringLiteral("traducaodevexpress.ini"));
        QFile file(path);
        // An ASSERT macro cannot be used here, since it returns without a value and this lambda
        // returns the path.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        return path;
    };
    struct Case {
        const char* what;
        const char* file; // nullptr: no file
        bool active;
        const char* noData;
    };
    const Case cases[] = {
        {"no file: the built-in captions", nullptr, false, nullptr},
        {"two languages: the second",
         "[Português]\nNoDataToDisplay=<Nenhum dado>\n[Español]\nNoDataToDisplay=<Sin datos>\n", true,
         "<Sin datos>"},
        {"one language: the last", "[Português]\nNoDataToDisplay=<Nenhum dado>\n", true, "<Nenhum dado>"},
    };
    for (const Case& c : cases) {
        // The localizer is a single shared object; without the reset a case could pass on captions
        // loaded by the one before.
        localizer.reset();
        module->loadTranslation(c.file ? write(c.file) : dir.filePath(QStringLiteral("absent.ini")));
        EXPECT_EQ(localizer.isActive(), c.active) << c.what;
        const QString expected = c.noData ? QString::fromUtf8(c.noData)
                                          : GridLocalizer::builtIn(GridLocalizer::Caption::NoDataToDisplay);
        EXPECT_EQ(localizer.text(GridLocalizer::Caption::NoDataToDisplay), expected) << c.what;
    }
    localizer.reset();
}

// An installed host lies in /usr/bin, where a site puts no file of its own.
TEST_F(DataModuleTest, TheTranslationFileIsLookedForBesideTheProgramThenAtTheSite) {
    QTemporaryDir program;
    QTemporaryDir site;
    const QString name = QStringLiteral("traducaodevexpress.ini");
    const struct {
        const char* what;
        bool besideProgram;
        bool atSite;
        const QTemporaryDir& found;
    } cases[] = {
        {"neither: the program's folder, where hosts put it", false, false, program},
        {"only at the site", false, true, site},
        {"both: the program's, as existing hosts expect", true, true, program},
        {"only beside the program", true, false, program},
    };
    for (const auto& c : cases) {
        // The two folders serve every case, so the file is created or removed in each to clear
        // what the previous case left. An empty file is enough, since only its presence counts.
        for (const auto& [folder, present] : {std::pair{&program, c.besideProgram}, {&site, c.atSite}}) {
            QFile file(folder->filePath(name));
            if (present)
                EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << c.what;
            else
                file.remove();
        }
        EXPECT_EQ(TDataModule_Library::translationFilePath(program.path(), site.path()),
                  c.found.filePath(name))
            << c.what;
    }
}

// The session-table protocol, on the library's own session: the host's rows are written there first.
class SessionParametersTest : public DataModuleTest {
protected:
    void addRow(const QString& name, const QVariant& value, int position) {
        platform::data::Query insert;
        insert.setDatabaseName(QStringLiteral("Data_Base"));
        insert.setSql(
            {QStringLiteral("insert into orvan.orvan_session (name, c_value, n_value) values (:n, :v, :p)")});
        insert.paramByName(QStringLiteral("n")).setAsString(name);
        if (value.isNull())
            insert.paramByName(QStringLiteral("v")).clear();
        else
            insert.paramByName(QStringLiteral("v")).setAsString(value.toString());
        insert.paramByName(QStringLiteral("p")).setAsFloat(position);
        insert.execSQL();
    }
};

TEST_F(SessionParametersTest, RowsInPositionOrderMarkersRemovedThenDeleted) {
    // Positions 2 and 1 are inserted in reverse so that insertion order cannot pass for position
    // order. LANG*BDE*UAGE shows that each marker in a name is removed, not just the leading one,
    // and the null password still gives a line, PASSWORD=.
    addRow(QStringLiteral("*BDE*USER NAME"), QStringLiteral("LIBERADOR"), 2);
    addRow(QStringLiteral("*BDE*SERVER NAME"), QStringLiteral("ORVAN"), 1);
    addRow(QStringLiteral("*BDE*LANG*BDE*UAGE"), QStringLiteral("2"), 3);
    addRow(QStringLiteral("*BDE*PASSWORD"), QVariant(), 4);
    addRow(QStringLiteral("*bde*lower"), QStringLiteral("kept"), 5);
    addRow(QStringLiteral("OTHER"), QStringLiteral("kept"), 6);

    QString parametros;
    LeParametrosSessao(parametros);
    EXPECT_EQ(parametros,
              QStringLiteral("SERVER NAME=ORVAN\r\nUSER NAME=LIBERADOR\r\nLANGUAGE=2\r\nPASSWORD=\r\n"));
    EXPECT_EQ(
        sessionValue(QStringLiteral("select count(*) from orvan.orvan_session where name like '*BDE*%'"))
            .toInt(),
        0);
    EXPECT_EQ(sessionValue(QStringLiteral("select count(*) from orvan.orvan_session")).toInt(), 2)
        << "rows without the marker are left alone";
}

TEST_F(SessionParametersTest, NoRowsGiveAnEmptyText) {
    // The argument starts with text so that a function that appended to it or left it alone would
    // be caught.
    QString parametros = QStringLiteral("stale");
    LeParametrosSessao(parametros);
    EXPECT_EQ(parametros, QString());
}

} // namespace
