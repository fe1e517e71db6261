// The application-wide exception handler through the plug-in's entries. The test plays the host: it
// plants a fault in its own session (a temporary view over the table the list screen reads for its
// parameters, gone with the session and never written to the database file), opens the list, and
// the list's own handler meets a real database error that must reach the error dialog or, for the
// online accounting, the inconsistency screen.

#if ORVAN_TEST_CUPS
#include "CupsServer.h"
#endif
#include "ModalScript.h"
#include "PdfText.h"
#include "PluginSessionTest.h"

#include "platform/data/Query.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridTableView.h"
#include "platform/report/Report.h"

#include <engine/Connection.h>
#include <engine/Error.h>
#include <engine/ServerModule.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>

namespace {

using platform::data::Query;
using platform::report::Report;

template <typename T = QObject> T* child(QObject* parent, const char* name) {
    QObject* found = parent->findChild<QObject*>(QString::fromLatin1(name));
    if (found == nullptr)
        throw std::runtime_error(std::string("no object named ") + name);
    return static_cast<T*>(found);
}

QWidget* errorDialog() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == QStringLiteral("F_Erro"))
            return window;
    throw std::runtime_error("the error dialog was not created at load");
}

// What the error dialog showed when it came up.
struct Shown {
    std::string memo;
    std::string tecnica;
};

Shown readDialog(QWidget* dialog) {
    return {child<QPlainTextEdit>(dialog, "Memo1")->toPlainText().toStdString(),
            dialog->property("sMensagemTecnica").toString().toStdString()};
}

// The statements the database receives on every session of the program, the stored code's own
// included, recorded while a case listens: what shows in which order the handler's blocks reach the
// database.
class StatementLog {
public:
    StatementLog() { listening() = this; }
    ~StatementLog() { listening() = nullptr; }
    StatementLog(const StatementLog&) = delete;
    StatementLog& operator=(const StatementLog&) = delete;

    // Before the first connection opens: the engine hands every new session to its server modules.
    static void install() {
        static const bool installed = [] {
            engine::registerServerModule({"statement log", [](sqlite3* db) {
                                              sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &StatementLog::trace,
                                                               nullptr);
                                          }});
            return true;
        }();
        (void)installed;
    }

    // The statements, upper-cased, that name any of the words, in the order they ran.
    std::vector<std::string> naming(const std::vector<std::string>& words) const {
        std::vector<std::string> found;
        for (const std::string& statement : m_statements)
            if (std::any_of(words.begin(), words.end(), [&](const std::string& word) {
                    return statement.find(word) != std::string::npos;
                }))
                found.push_back(statement);
        return found;
    }

private:
    static StatementLog*& listening() {
        static StatementLog* log = nullptr;
        return log;
    }
    static int trace(unsigned, void*, void*, void* text) {
        if (listening() != nullptr) {
            std::string statement = static_cast<const char*>(text);
            std::transform(statement.begin(), statement.end(), statement.begin(),
                           [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
            listening()->m_statements.push_back(std::move(statement));
        }
        return 0;
    }

    std::vector<std::string> m_statements;
};

// The session the host opened last, reached below the dialect: for the faults a case plants that the
// dialect does not take (a trigger of the session's own), on the connection the library shares.
class RawSession {
public:
    static void install() {
        static const bool installed = [] {
            engine::registerServerModule({"raw session", [](sqlite3* db) {
                                              last() = db;
                                          }});
            return true;
        }();
        (void)installed;
    }

    static void execute(const std::string& sql) {
        char* error = nullptr;
        if (sqlite3_exec(last(), sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string message = error != nullptr ? error : "no message";
            sqlite3_free(error);
            throw std::runtime_error(message + ": " + sql);
        }
    }

    // Refuses, from here on, every statement that reads the column: it fails as the database prepares it.
    static void refuseReading(const char* column) {
        sqlite3_set_authorizer(
            last(),
            [](void* refused, int action, const char*, const char* name, const char*, const char*) {
                return action == SQLITE_READ && name != nullptr &&
                               sqlite3_stricmp(name, static_cast<const char*>(refused)) == 0
                           ? SQLITE_DENY
                           : SQLITE_OK;
            },
            const_cast<char*>(column));
    }
    static void allowReading() { sqlite3_set_authorizer(last(), nullptr, nullptr); }

private:
    static sqlite3*& last() {
        static sqlite3* db = nullptr;
        return db;
    }
};

class ErrorHandlerTest : public PluginSessionTest {
protected:
    ErrorHandlerTest()
        : PluginSessionTest({company(1, "FRIGORIFICO ORVAN LTDA")}) {
        StatementLog::install();
        RawSession::install();
    }

    // The list reads its mode from this table on every search; the view stands in its place for this
    // session only.
    void plant(const std::string& body) {
        if (planted)
            host.execute("DROP VIEW ORVAN_PEC.PARAMETRO_ORDEM_COMPRA_GADO");
        host.execute("CREATE TEMP VIEW ORVAN_PEC.PARAMETRO_ORDEM_COMPRA_GADO AS " + body);
        planted = true;
    }

    // The parameter columns the list reads, with a row filter that fails when the search runs.
    void plantParametersWhere(const std::string& condition) {
        plant("SELECT CODIGO_EMPRESA, 0 UTILIZA_LIBERACAO_PRECO, 0 VALIDAR_COTA_OC, 'F' VALIDAR_COTA_METODO "
              "FROM ORVAN_FIS.EMPRESA WHERE " +
              condition);
    }

    QWidget* openList() {
        plugin->Ex_F_LiberacaoCotaOC(0, false);
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->objectName() == QStringLiteral("F_LiberacaoCotaOC") && window->isVisible())
                return window;
        throw std::runtime_error("the list screen did not open");
    }

    std::string operatorMessage(const std::string& raw) {
        return host
            .fetchAll("select orvan.pkg_erro.mensagem_erro(:1) mensagem from dual",
                      engine::Params().set("1", raw))
            .rows.at(0)
            .at(0)
            .text();
    }

    double inconsistencyRows() {
        return host.fetchAll("select count(*) from ORVAN_FIS.INCONSISTENCIA_CONTABILIZACAO")
            .rows.at(0)
            .at(0)
            .number();
    }

    void note(const std::string& especie, const std::string& descricao,
              const std::string& data = "2026-03-10 00:00:00") {
        host.execute("begin ORVAN_FIS.PKG_INCONSISTENCIA_CONTABIL.REGISTRA_INCONSISTENCIA(1, :DATA, 7, "
                     ":ESPECIE, 'NF 55', :DESCRICAO); end;",
                     engine::Params().set("DATA", data).set("ESPECIE", especie).set("DESCRICAO", descricao));
    }

    bool planted = false;
};

TEST_F(ErrorHandlerTest, ADatabaseErrorUnderAScreenShowsTheOperatorsMessageAndTheNextOneReplacesIt) {
    std::vector<Shown> shown;
    std::string clipboard;
    ModalScript script([&](QWidget* modal) {
        ASSERT_EQ(modal->objectName(), QStringLiteral("F_Erro"));
        shown.push_back(readDialog(modal));
        if (shown.size() == 1) {
            child<QAction>(modal, "Copiarinformaestcnicas1")->trigger();
            clipboard = QGuiApplication::clipboard()->text().toStdString();
            EXPECT_TRUE(modal->isVisible()) << "copying leaves the dialog open";
            // Enter runs "Fechar".
            ASSERT_TRUE(QTest::qWaitForWindowActive(modal));
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus != nullptr ? focus : modal, Qt::Key_Return);
        } else {
            child<QAbstractButton>(modal, "SpeedButton1")->click();
        }
    });

    plant("SELECT * FROM ORVAN_PEC.PARAMETRO_OC_DESATIVADO");
    QWidget* list = openList();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].tecnica.rfind("ORA-00942", 0), 0u) << shown[0].tecnica;
    EXPECT_NE(shown[0].tecnica.find("PARAMETRO_OC_DESATIVADO"), std::string::npos) << shown[0].tecnica;
    EXPECT_EQ(shown[0].memo, operatorMessage(shown[0].tecnica));
    EXPECT_NE(shown[0].memo.find("Ocorreu um erro não previsto"), std::string::npos) << shown[0].memo;
    EXPECT_EQ(clipboard, "****** Mensagem Exibida ******\r\n" + shown[0].memo + "\r\n\r\n\r\n" +
                             "****** Mensagem Técnica ******\r\n" + shown[0].tecnica + "\r\n");

    // A second fault under another handler of the same screen: memo and technical text are replaced.
    plant("SELECT 1 CODIGO_EMPRESA FROM ORVAN_FIS.EMPRESA");
    child<QAbstractButton>(list, "btnLocalizar")->click();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].tecnica.rfind("ORA-00904", 0), 0u) << shown[1].tecnica;
    EXPECT_EQ(shown[1].memo, operatorMessage(shown[1].tecnica));
    EXPECT_EQ(readDialog(errorDialog()).tecnica, shown[1].tecnica);
    EXPECT_EQ(script.seen(), (std::vector<std::string>{"F_Erro", "F_Erro"}));
    EXPECT_FALSE(script.timedOut());
}

TEST_F(ErrorHandlerTest, TheAccountingMarkerInLowerCaseTakesTheOrdinaryPath) {
    std::vector<Shown> shown;
    ModalScript script([&](QWidget* modal) {
        shown.push_back(modal->objectName() == QStringLiteral("F_Erro") ? readDialog(modal) : Shown{});
        modal->close();
    });
    // SQLite's JSON path error repeats the path as written: a message with the marker in lower case.
    plantParametersWhere("json_extract('{}', 'ctb_online') IS NULL");
    openList();
    ASSERT_EQ(script.seen(), (std::vector<std::string>{"F_Erro"}));
    EXPECT_NE(shown[0].tecnica.find("ctb_online"), std::string::npos) << shown[0].tecnica;
    EXPECT_EQ(shown[0].tecnica.find("CTB_ONLINE"), std::string::npos) << shown[0].tecnica;
}

TEST_F(ErrorHandlerTest, AnAccountingErrorWithNothingRecordedShowsNothingAndStillClears) {
    const std::string before = readDialog(errorDialog()).tecnica;
    // A row left in the table from outside the accounting: recording replaces the table's content,
    // so the screen must find it empty.
    host.execute("INSERT INTO ORVAN_FIS.INCONSISTENCIA_CONTABILIZACAO (CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, "
                 "DOCUMENTO, DESCRICAO_ERRO) VALUES (1, SYSDATE, 1, 'VELHA', '1', 'antiga')");
    ModalScript script([](QWidget* modal) { modal->close(); });
    plant("SELECT * FROM ORVAN_FIS.CTB_ONLINE_FILA");
    StatementLog log;
    openList();
    EXPECT_TRUE(script.seen().empty()) << script.seen().front();
    EXPECT_EQ(inconsistencyRows(), 0);
    // Recording, the screen's look at the table, then clearing the notes and the table. The clearing
    // must be seen for itself: recording alone already leaves the table empty here.
    std::vector<std::string> steps;
    for (const std::string& statement :
         log.naming({"GRAVA_INCONSISTENCIA", "ZERA_INCONSISTENCIA", "INCONSISTENCIA_CONTABILIZACAO"})) {
        if (statement.rfind("--", 0) == 0)
            continue; // run by the stored code itself, not by the handler
        if (statement.find("GRAVA_INCONSISTENCIA") != std::string::npos)
            steps.push_back("grava");
        else if (statement.find("ZERA_INCONSISTENCIA") != std::string::npos)
            steps.push_back("zera");
        else if (statement.find("SUBSTR(I.DESCRICAO_ERRO") != std::string::npos)
            steps.push_back("tela");
        else if (statement.rfind("DELETE", 0) == 0)
            steps.push_back("apaga");
    }
    EXPECT_EQ(steps, (std::vector<std::string>{"grava", "tela", "tela", "zera", "apaga"}))
        << ::testing::PrintToString(log.naming({"INCONSISTENCIA"}));
    EXPECT_EQ(readDialog(errorDialog()).tecnica, before)
        << "the accounting path keeps the earlier technical text";
}

// The online accounting fails under the list's handler: the screen lists what it noted (with two
// notes from earlier documents), prints the report to PDF through its button, and once it is closed
// the table and the notes are gone.
TEST_F(ErrorHandlerTest, AnAccountingErrorOpensTheInconsistenciesAndTheirReportThenClearsThem) {
    struct Case {
        std::optional<int> company;
        std::string empresa;
    };
    const Case cases[] = {{1, "FRIGORIFICO ORVAN LTDA"}, {std::nullopt, "<Todas>"}};
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.empresa);
        setCompany(c.company);
        const std::string longa = "Conta contábil não parametrizada: " + std::string(280, 'x') + " fim";
        note("NFE", longa);
        note("CTE", "Centro de custo inexistente.", "2026-03-10 08:30:45");
        const QString pdf = dir.filePath(QStringLiteral("inconsistencias-%1.pdf").arg(c.company.value_or(0)));

        struct Seen {
            int rows = 0;
            QString footer;
            QString descricaoGrid;
            QString empresa;
            QString periodo;
            QStringList dataCortada; // dates the grid cannot show whole
            std::string printError;
        } seen;
        ModalScript script([&](QWidget* modal) {
            const QString name = modal->objectName();
            if (name == QStringLiteral("F_ProcessarContabilizacaoInconsistencia")) {
                EXPECT_EQ(modal->windowTitle(), QStringLiteral("Inconsistências Contábeis"));
                auto* query = child<Query>(modal, "Q_Inconsistencia");
                seen.rows = query->recordCount();
                auto* view = child<platform::grid::GridTableView>(modal, "cxGrid1DBTableView1");
                seen.footer = view->footerText(view->columns().front());
                ASSERT_TRUE(query->locate(QStringLiteral("ESPECIE"), QStringLiteral("NFE")));
                seen.descricaoGrid = view->displayText(query->currentIndex(),
                                                       view->columnByFieldName(QStringLiteral("DESCRICAO")));
                const platform::grid::GridColumn* data = view->columnByFieldName(QStringLiteral("DATA"));
                for (int row = 0; row < query->recordCount(); ++row) {
                    const QString shown = view->displayText(row, data);
                    // The cell keeps 3 pixels on each side of its text.
                    if (QFontMetrics(view->font()).horizontalAdvance(shown) >
                        view->cellRect(row, data).width() - 6)
                        seen.dataCortada << shown;
                }
                seen.empresa = modal->property("sEmpresaContabil").toString();
                seen.periodo = modal->property("sPeriodoContabil").toString();
                // Printing with no printer reaches the error dialog; then the PDF; then the exit. Each
                // click returns once the windows it opened are closed.
                child<QAbstractButton>(modal, "B_Imprime")->click();
                child<QAbstractButton>(modal, "B_PDF")->click();
                child<QAbstractButton>(modal, "B_Sair")->click();
            } else if (auto* files = qobject_cast<QFileDialog*>(modal)) {
                // Typed into the name field, as the operator does (selectFile leaves a focused field alone).
                child<QLineEdit>(files, "fileNameEdit")->setText(pdf);
                static_cast<QDialog*>(files)->accept(); // QFileDialog hides it; it checks the name first
            } else if (name == QStringLiteral("F_Erro")) {
                seen.printError = readDialog(modal).memo;
                child<QAbstractButton>(modal, "SpeedButton1")->click();
            } else {
                modal->close();
            }
        });
        plantParametersWhere("ORVAN_FIS__PKG_CTB_ONLINE__CONTABILIZA(1, 'OCG', '4711', 4711) IS NULL");
        openList();
        EXPECT_FALSE(script.timedOut());

        EXPECT_EQ(seen.rows, 3);
        EXPECT_EQ(seen.footer, QStringLiteral("Total:3"));
        EXPECT_EQ(seen.descricaoGrid, QString::fromStdString(longa).left(250));
        EXPECT_TRUE(seen.dataCortada.isEmpty()) << seen.dataCortada.join(u',').toStdString();
        EXPECT_EQ(seen.empresa.toStdString(), c.empresa);
        const QString hoje =
            QDate::fromString(
                QString::fromStdString(host.fetchAll("select sysdate from dual").rows.at(0).at(0).text())
                    .left(10),
                QStringLiteral("yyyy-MM-dd"))
                .toString(QStringLiteral("dd/MM/yyyy"));
        EXPECT_EQ(seen.periodo, hoje + QStringLiteral(" a ") + hoje);
        if (!Report::hasPrinter()) {
            EXPECT_NE(seen.printError.find("Nenhuma impressora"), std::string::npos) << seen.printError;
        }

        // The report: the header texts, every row, the long description whole.
        const QStringList pages = pdftext::layoutPages(pdf);
        ASSERT_EQ(pages.size(), 1);
        QString text = pages[0];
        EXPECT_TRUE(text.contains(QStringLiteral("Relação Inconsistências Contabilização")));
        EXPECT_TRUE(text.contains(
            QRegularExpression(QStringLiteral("Empresa:\\s+") + QRegularExpression::escape(seen.empresa))))
            << text.toStdString();
        EXPECT_TRUE(text.contains(
            QRegularExpression(QStringLiteral("Período:\\s+") + hoje + QStringLiteral(" a ") + hoje)));
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Pag\\.:\\s+1"))));
        text.remove(QRegularExpression(QStringLiteral("\\s")));
        QString inteira = QString::fromStdString(longa);
        inteira.remove(QRegularExpression(QStringLiteral("\\s")));
        EXPECT_TRUE(text.contains(inteira)) << "the description is printed whole";
        // The date with its time of day, whole and inside the date column's millimetres.
        int dataHora = 0;
        for (const pdftext::Word& word : pdftext::words(pdf)) {
            if (word.text != QStringLiteral("10/03/2026") && word.text != QStringLiteral("08:30:45"))
                continue;
            ++dataHora;
            EXPECT_GE(pdftext::pointsToMm(word.xMin), 6.35 + 13.229 - 0.1) << word.text.toStdString();
            EXPECT_LE(pdftext::pointsToMm(word.xMax), 6.35 + 13.229 + 16.933 + 0.1)
                << word.text.toStdString();
        }
        EXPECT_EQ(dataHora, 3) << "two dates and one time of day";

        EXPECT_EQ(inconsistencyRows(), 0);
        host.execute("begin ORVAN_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA; end;");
        EXPECT_EQ(inconsistencyRows(), 0) << "the notes are forgotten too";
        TearDown();
    }
}

// Whatever fails on the accounting path, the recording of the inconsistencies or their screen, the
// clean-up still runs after it: the notes and the table are gone, and the operator reads what failed.
TEST_F(ErrorHandlerTest, AFailingAccountingPathStillClearsTheInconsistencies) {
    struct Case {
        const char* what;
        std::function<void()> fault;
        std::function<void()> undo;
        const char* told;
    };
    const Case cases[] = {
        {"recording",
         [] {
             RawSession::execute("CREATE TEMP TRIGGER RECUSA_GRAVACAO BEFORE INSERT ON "
                                 "ORVAN_FIS__INCONSISTENCIA_CONTABILIZACAO "
                                 "BEGIN SELECT RAISE(ABORT, 'gravacao recusada'); END;");
         },
         [] { RawSession::execute("DROP TRIGGER RECUSA_GRAVACAO"); },
         "Não foi possível registrar as inconsistências"},
        // The screen's query reads the description; recording and clearing never do.
        {"showing", [] { RawSession::refuseReading("DESCRICAO_ERRO"); }, [] { RawSession::allowReading(); },
         "Não foi possível mostrar as inconsistências"},
    };
    setCompany(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        note("NFE", "Conta contábil não parametrizada.");
        c.fault();
        std::vector<std::string> boxes;
        ModalScript script([&](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                boxes.push_back(box->text().toStdString());
            modal->close();
        });
        plantParametersWhere("ORVAN_FIS__PKG_CTB_ONLINE__CONTABILIZA(1, 'OCG', '4711', 4711) IS NULL");
        StatementLog log;
        openList();
        EXPECT_EQ(
            std::count(script.seen().begin(), script.seen().end(), "F_ProcessarContabilizacaoInconsistencia"),
            0);
        ASSERT_EQ(boxes.size(), 1u) << ::testing::PrintToString(script.seen());
        EXPECT_NE(boxes[0].find(c.told), std::string::npos) << boxes[0];
        EXPECT_NE(boxes[0].find("CTB_ONLINE"), std::string::npos) << "the original error: " << boxes[0];
        // The clean-up came after the failure.
        std::vector<std::string> steps;
        for (const std::string& statement : log.naming({"GRAVA_INCONSISTENCIA", "ZERA_INCONSISTENCIA"}))
            if (statement.rfind("--", 0) != 0)
                steps.push_back(statement.find("GRAVA") != std::string::npos ? "grava" : "zera");
        EXPECT_EQ(steps, (std::vector<std::string>{"grava", "zera"}));
        EXPECT_EQ(inconsistencyRows(), 0);
        c.undo();
        host.execute("begin ORVAN_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA; end;");
        EXPECT_EQ(inconsistencyRows(), 0) << "the notes are forgotten too";
    }
}

#if ORVAN_TEST_CUPS
// The report printed as the operator prints it, through the system's print service: the print dialog
// lists the office's queue, the job reaches it, and the virtual PDF printer behind it writes the
// report's rows on A4 within the report's margins. With no printer, a stopped queue, a queue that
// refuses jobs and a job the queue turns down, the operator reads why, and the screen stays usable.
TEST_F(ErrorHandlerTest, TheReportPrintedThroughTheSystemsPrintQueue) {
    if (const std::string why = CupsServer::whyUnavailable(); !why.empty())
        GTEST_SKIP() << why;
    CupsServer cups;
    const QString queue = QStringLiteral("orvan_%1").arg(QCoreApplication::applicationPid());
    struct Case {
        const char* what;
        std::function<void()> fault; // on the queue, just before the print
        const char* message;         // what the operator reads; none: the report is printed
    };
    const Case cases[] = {
        {"no printer", [] {}, "Nenhuma impressora está instalada neste computador."},
        {"a ready queue", [&] { cups.addPdfQueue(queue); }, nullptr},
        {"a stopped queue", [&] { cups.admin("cupsdisable", {queue}); }, "está parada."},
        {"a queue that refuses jobs",
         [&] {
             cups.admin("cupsenable", {queue});
             cups.admin("cupsreject", {queue});
         },
         "não está aceitando trabalhos de impressão."},
        {"a job the queue turns down",
         [&] {
             cups.admin("cupsaccept", {queue});
             // Only a user who is not the operator may print there.
             cups.admin("lpadmin", {"-p", queue, "-u", "allow:nobody"});
         },
         "recusou o relatório."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.fault();
        setCompany(1);
        note("NFE", "Conta contábil não parametrizada.");
        note("CTE", "Centro de custo inexistente.", "2026-03-10 08:30:45");
        QStringList listed;
        std::string message;
        const QString saved = cups.outputFolder() + QStringLiteral("/../relatorio.pdf");
        QFile::remove(saved);
        bool usableAfter = false;
        ModalScript script([&](QWidget* modal) {
            const QString name = modal->objectName();
            if (name == QStringLiteral("F_ProcessarContabilizacaoInconsistencia")) {
                auto* imprime = child<QAbstractButton>(modal, "B_Imprime");
                imprime->click();
                usableAfter = modal->isVisible() && imprime->isEnabled();
                // The same report as a file, to hold the printout against.
                child<QAbstractButton>(modal, "B_PDF")->click();
                child<QAbstractButton>(modal, "B_Sair")->click();
            } else if (auto* files = qobject_cast<QFileDialog*>(modal)) {
                child<QLineEdit>(files, "fileNameEdit")->setText(saved);
                static_cast<QDialog*>(files)->accept();
            } else if (auto* dialog = qobject_cast<QPrintDialog*>(modal)) {
                for (QComboBox* box : dialog->findChildren<QComboBox*>())
                    for (int i = 0; i < box->count(); ++i)
                        if (box->itemText(i) == queue) {
                            listed << queue;
                            box->setCurrentIndex(i);
                        }
                dialog->accept();
            } else if (name == QStringLiteral("F_Erro")) {
                message = readDialog(modal).memo;
                child<QAbstractButton>(modal, "SpeedButton1")->click();
            } else {
                modal->close();
            }
        });
        plantParametersWhere("ORVAN_FIS__PKG_CTB_ONLINE__CONTABILIZA(1, 'OCG', '4711', 4711) IS NULL");
        openList();
        EXPECT_FALSE(script.timedOut());
        EXPECT_TRUE(usableAfter) << "the screen after the print";
        if (c.message != nullptr) {
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
            EXPECT_TRUE(QDir(cups.outputFolder()).isEmpty()) << "something was printed";
        } else {
            EXPECT_EQ(message, "") << "no message when the report is printed";
            EXPECT_EQ(listed, QStringList{queue}) << "the print dialog lists the queue";
            const QString pdf = cups.waitForPdf(60000);
            ASSERT_FALSE(pdf.isEmpty()) << "the queue wrote no PDF: " << cups.log();
            // The printout is the report: its texts and rows, where the report put them. The virtual printer
            // takes PostScript, and the PDF it writes back no longer says which letter each glyph is: the
            // texts are read from the same report saved as a file, and the printout's page is held against
            // that file's, picture against picture.
            const QString text = pdftext::layoutPages(saved).join(u'\f');
            for (const char* expected : {"Relação Inconsistências Contabilização", "Empresa:",
                                         "FRIGORIFICO ORVAN LTDA", "Conta contábil não parametrizada.",
                                         "Centro de custo inexistente.", "08:30:45", "Emissão:"})
                EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                        << text.toStdString();
            const std::vector<QSizeF> pages = pdftext::pageSizes(pdf);
            ASSERT_EQ(pages.size(), 1u) << "one page";
            EXPECT_EQ(QSizeF(pdftext::pointsToMm(pages[0].width()), pdftext::pointsToMm(pages[0].height()))
                          .toSize(),
                      QSize(210, 297))
                << "A4";
            constexpr int dpi = 100;
            const QImage printedPage = pdftext::firstPage(pdf, dpi);
            const QImage reportPage = pdftext::firstPage(saved, dpi);
            ASSERT_EQ(printedPage.size(), reportPage.size());
            const int ink = pdftext::inkPixels(reportPage);
            EXPECT_GT(ink, 2000) << "the report's page is blank";
            EXPECT_LT(pdftext::inkApart(printedPage, reportPage), ink / 50) << "ink the report does not have";
            EXPECT_LT(pdftext::inkApart(reportPage, printedPage), ink / 50) << "the report's ink not printed";
            // The report's margins, in millimetres: 6.35 at the top and left (its lines start there),
            // the title 11.4 below the top margin, and 19.05 at the bottom, under the footer.
            const auto mm = [](int pixels) {
                return pixels * 25.4 / dpi;
            };
            const QRect inked = pdftext::inkOf(printedPage);
            EXPECT_NEAR(mm(inked.left()), 6.35, 0.5);
            EXPECT_NEAR(mm(inked.top()), 6.35 + 11.4, 1.5);
            EXPECT_LE(mm(inked.bottom() + 1), 297 - 19.05);
            EXPECT_GE(mm(inked.bottom() + 1), 297 - 19.05 - 5.0) << "the footer closes the page";
            QFile::remove(saved);
            QFile::remove(pdf);
        }
        TearDown();
    }
}
#endif

// The detail of an order without a payment form warns and stops quietly with the silent abort,
// which the application drops: the error dialog never shows and keeps its texts.
TEST_F(ErrorHandlerTest, TheSilentAbortNeverReachesTheHandler) {
    const long long ordem = rows().addOrder({.formasPagamento = {}});
    const std::string before = readDialog(errorDialog()).tecnica;
    std::vector<std::string> boxes;
    ModalScript script([&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            boxes.push_back(box->text().toStdString());
        modal->close();
    });
    QWidget* list = openList();
    ASSERT_TRUE(child<Query>(list, "Q_Principal")
                    ->locate(QStringLiteral("ID_ORDEM_COMPRA_GADO"), static_cast<double>(ordem)));
    child<QAbstractButton>(list, "btnDetalhe")->click();
    EXPECT_EQ(boxes, (std::vector<std::string>{
                         "É necessário cadastrar a(s) forma(s) de pagamento(s) para a Ordem de Compra!"}));
    EXPECT_EQ(std::count(script.seen().begin(), script.seen().end(), "F_Erro"), 0);
    EXPECT_EQ(readDialog(errorDialog()).tecnica, before);
}

// Last: it ends the host's session under the library. The error of the list's search cannot be
// looked up either (the library cannot reconnect by itself: DBSync left it no login); both reach the
// operator in the plain error box.
TEST_F(ErrorHandlerTest, WhenTheLookupFailsTheOperatorSeesThatAndTheOriginalError) {
    std::vector<std::string> boxes;
    ModalScript script([&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            boxes.push_back(box->text().toStdString());
        modal->close();
    });
    QWidget* list = openList();
    host.close();
    child<QAbstractButton>(list, "btnLocalizar")->click();
    ASSERT_EQ(boxes.size(), 1u) << "seen: " << (script.seen().empty() ? "" : script.seen().front());
    EXPECT_NE(boxes[0].find("Não foi possível obter a mensagem do erro"), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find("Erro original"), std::string::npos) << boxes[0];
    EXPECT_EQ(std::count(boxes[0].begin(), boxes[0].end(), '\n') >= 3 &&
                  boxes[0].find("ORA-", boxes[0].find("Erro original")) != std::string::npos,
              true)
        << boxes[0];
}

} // namespace
