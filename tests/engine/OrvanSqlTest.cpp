// orvan-sql as an operator runs it: options, settings, scripts, output formats and errors.
#include "../support/System.h"
#include "../support/TestAlias.h"
#include "TestDatabase.h"

#include <suite_db/SuiteDb.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace engine::test {
namespace {

// Starts the orvan-sql executable as a separate process and checks its exit status, standard
// output and standard error. SetUp gives each test its own database with the schema, one login and
// a settings file that names both. A test then calls run(), which passes that settings file ahead
// of the test's own arguments, feeds the input through a file and reads both output streams back
// from files. Status 0 stands for success, 1 for a failed logon or statement and 2 for a command
// line the program rejects.
struct ProgramRun {
    // Starts at -1, which no test here expects, so a result that was never filled in cannot pass
    // for an exit of 0, 1 or 2.
    int status = -1;
    std::string out;
    std::string err;
};

class OrvanSqlTest : public ::testing::Test {
protected:
    void SetUp() override {
        suite_db::createSchema(m_database.path());
        suite_db::createLogin(m_database.path(), "operador", "Senha123");
        m_settings = m_database.folder() + "/orvan.ini";
        // The temporary stream closes at the end of this statement, so the whole file is on disk
        // before its permissions change and before the program reads it. server_name repeats the
        // alias defined under [aliases], and the two must stay equal for the logon to find the
        // database.
        std::ofstream(m_settings)
            << "[aliases]\nTESTE=" << testAliasValue(m_database.path())
            << "\n[library]\nserver_name=TESTE\nuser_name=OPERADOR\npassword=Senha123\n";
        test_system::makePrivate(m_settings);
    }

    // The three files have fixed names and are overwritten by the next call. That is why the
    // output is copied into the result before returning: a test can run the program several times
    // and still compare the earlier results.
    ProgramRun run(const std::vector<std::string>& arguments, const std::string& input = {}) const {
        const std::string inputFile = m_database.folder() + "/input.sql";
        const std::string outputFile = m_database.folder() + "/stdout.txt";
        const std::string errorFile = m_database.folder() + "/stderr.txt";
        std::ofstream(inputFile) << input;
        std::vector<std::string> all{"--config", m_settings};
        all.insert(all.end(), arguments.begin(), arguments.end());
        ProgramRun result;
        const auto program = std::filesystem::path(test_system::programFolder()) / "orvan-sql";
        result.status = test_system::runProgram(program.string(), all, inputFile, outputFile, errorFile);
        result.out = contents(outputFile);
        result.err = contents(errorFile);
        return result;
    }

    // Read as text: the lines end in "\n" whatever the system writes.
    static std::string contents(const std::string& path) {
        // A file that is missing or empty gives an empty string here, not an error.
        std::stringstream text;
        text << std::ifstream(path).rdbuf();
        return text.str();
    }

    TestDatabase m_database;
    std::string m_settings;
};

TEST_F(OrvanSqlTest, PrintsAnAlignedTableWithBoundParameters) {
    const ProgramRun result = run(
        {"-e", "SELECT :n * 2 DOBRO, :nome NOME, USER FROM DUAL", "--bind", "n=21", "--bind", "nome=João"});
    EXPECT_EQ(result.status, 0) << result.err;
    // Each column is as wide as its longest heading or value: DOBRO sets 5, OPERADOR sets 8. The
    // number 42 (21 * 2) is aligned right and texts left. João takes 4 places although it is 5
    // bytes in UTF-8, so widths count characters.
    EXPECT_EQ(result.out, "DOBRO NOME USER    \n"
                          "----- ---- --------\n"
                          "   42 João OPERADOR\n"
                          "\n"
                          "1 row selected.\n\n");
}

TEST_F(OrvanSqlTest, PrintsCsv) {
    const ProgramRun result = run({"--csv", "-e", "SELECT 'a,b' X, NULL Y, 1.5 Z FROM DUAL"});
    EXPECT_EQ(result.status, 0) << result.err;
    // Only the field holding a comma is quoted, NULL is an empty field between two commas, and no
    // row count follows.
    EXPECT_EQ(result.out, "X,Y,Z\n\"a,b\",,1.5\n");
}

TEST_F(OrvanSqlTest, RunsAScriptOfStatementsAndBlocks) {
    // The semicolons inside the block do not end it; the slash alone on its line does. The same
    // slash also ends the last SELECT, which has no semicolon. Reading X$ instead of T$ proves
    // that the insert and the block both ran, in that order.
    const std::string script = "insert into ORVAN_FIN.INDICE (CODIGO_INDICE, DESCRICAO, CIFRA)\n"
                               "values (90, 'Teste', 'T$');\n"
                               "begin\n"
                               "  update ORVAN_FIN.INDICE i set i.CIFRA = 'X$' where i.CODIGO_INDICE = 90;\n"
                               "end;\n"
                               "/\n"
                               "select CIFRA from ORVAN_FIN.INDICE where CODIGO_INDICE = 90\n"
                               "/\n";
    const ProgramRun result = run({"--csv"}, script);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "CIFRA\nX$\n");
}

TEST_F(OrvanSqlTest, ErrorsAreOracleMessagesWithFailureStatus) {
    const ProgramRun missing = run({"-e", "SELECT * FROM ORVAN_PEC.NAO_EXISTE"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "ORA-00942: table or view does not exist (ORVAN_PEC.NAO_EXISTE)\n");

    const std::string wrong = m_database.folder() + "/senha-errada";
    std::ofstream(wrong) << "errada\n";
    // With wider permissions the file itself would be refused, as the next test shows, and the
    // wrong password would never be tried. The settings still hold the right password, so the
    // refusal also proves that the file takes precedence.
    chmod(wrong.c_str(), 0600);
    const ProgramRun refused = run({"--password-file", wrong, "-e", "SELECT 1 FROM DUAL"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "ORA-01017: invalid username/password; logon denied\n");
    EXPECT_EQ(refused.out, "");
}

// The password comes from a file its owner alone reads, never from the command line, where ps shows it.
TEST_F(OrvanSqlTest, PasswordComesFromAPrivateFileNeverFromTheCommandLine) {
    const std::string file = m_database.folder() + "/senha";
    std::ofstream(file) << "Senha123\n";
    chmod(file.c_str(), 0600);
    const ProgramRun fromFile = run({"--password-file", file, "--csv", "-e", "SELECT 1 AS N FROM DUAL"});
    EXPECT_EQ(fromFile.status, 0) << fromFile.err;
    EXPECT_EQ(fromFile.out, "N\n1\n");

    // The content is the one that just worked; only the group's read permission is new, so nothing
    // else can explain the refusal.
    chmod(file.c_str(), 0640);
    const ProgramRun shared = run({"--password-file", file, "-e", "SELECT 1 FROM DUAL"});
    EXPECT_EQ(shared.status, 1);
    EXPECT_NE(shared.err.find("the password file " + file + " can be read by group or others"),
              std::string::npos)
        << shared.err;

    const ProgramRun onCommandLine = run({"--password", "Senha123", "-e", "SELECT 1 FROM DUAL"});
    EXPECT_EQ(onCommandLine.status, 2);
    EXPECT_NE(onCommandLine.err.find("a password on the command line is seen by every user"),
              std::string::npos)
        << onCommandLine.err;
    EXPECT_EQ(onCommandLine.out, "");
}

TEST_F(OrvanSqlTest, SummaryCountsTheRowsOfEveryTable) {
    const ProgramRun result = run({"--csv", "--summary"});
    EXPECT_EQ(result.status, 0) << result.err;
    // The one row is the login that SetUp created. The table below is empty and must still be
    // listed, with 0.
    EXPECT_NE(result.out.find("ORVAN.USUARIO,1\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("ORVAN_PEC.LOTE_ABATE_PRECO_LIBERADO,0\n"), std::string::npos) << result.out;
}

TEST_F(OrvanSqlTest, UnknownOptionShowsUsage) {
    const ProgramRun result = run({"--colour"});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("unknown option --colour"), std::string::npos);
    EXPECT_NE(result.err.find("usage: orvan-sql"), std::string::npos);
}

} // namespace
} // namespace engine::test
