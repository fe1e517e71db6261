/*
 * Provokes errors in the host's screens and photographs the windows they bring up. The plant
 * functions put a temporary view in the place of a parameter table, and removePlantedFault takes
 * it away again. ErrorScreenshotTour polls for the active modal window, takes its picture and then
 * queues the clicks that move it on. The pictures written are collected in m_written, from which
 * missing() tells what has not been captured.
 */
#include "host/ErrorRoad.h"

#include "host/ScreenshotTour.h"
#include "host/UnexpectedWindows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QWidget>

#include <stdexcept>

namespace host {

namespace {

// The first two are object names to recognise windows by and also the names of their picture
// files.
const QString ErrorDialog = QStringLiteral("F_Erro");
const QString Inconsistencies = QStringLiteral("F_ProcessarContabilizacaoInconsistencia");
const QString ReportName = QStringLiteral("relatorio-inconsistencias");

// Any earlier view is dropped first, since CREATE VIEW fails when the name is already taken.
// Planting one fault therefore replaces the other.
void plant(const engine::Connection& connection, const std::string& body) {
    removePlantedFault(connection);
    connection.execute("CREATE TEMP VIEW ORVAN_PEC.PARAMETRO_ORDEM_COMPRA_GADO AS " + body);
}

// A button that is not found is passed over silently, so the window then stays open.
void click(QWidget* screen, const char* name) {
    if (auto* found = screen->findChild<QAbstractButton*>(QString::fromLatin1(name)))
        found->click();
}

} // namespace

void plantDatabaseError(const engine::Connection& connection) {
    plant(connection, "SELECT * FROM ORVAN_PEC.PARAMETRO_OC_DESATIVADO");
}

// Makes accounting notes for the company's first nine orders at most, then plants a view that runs
// the accounting for each row it filters. The fixed sort order picks the same orders each time for
// the same data.
void plantOnlineAccounting(const engine::Connection& connection, int company) {
    const engine::ResultSet orders = connection.fetchAll(
        "select id_ordem_compra_gado from orvan_pec.ordem_compra_gado where codigo_empresa = :empresa "
        "order by id_ordem_compra_gado",
        engine::Params().set("empresa", company));
    const char* const especies[] = {"OCG", "NFE", "CTE"};
    for (size_t i = 0; i < orders.rows.size() && i < 9; ++i) {
        const engine::Value& ordem = orders.rows[i][0];
        try {
            connection.execute(
                "BEGIN ORVAN_FIS.PKG_CTB_ONLINE.CONTABILIZA(:empresa, :especie, :documento, :chave); END;",
                engine::Params()
                    .set("empresa", company)
                    .set("especie", especies[i % 3])
                    .set("documento", ordem.text())
                    .set("chave", ordem));
        } catch (const engine::Error&) {
            // The stand-in's accounting always fails; its note is what the report lists.
        }
    }
    // The list's parameter columns, with the accounting run in the row filter so that any search fails.
    plant(connection,
          "SELECT CODIGO_EMPRESA, 0 UTILIZA_LIBERACAO_PRECO, 0 VALIDAR_COTA_OC, 'F' VALIDAR_COTA_METODO "
          "FROM ORVAN_FIS.EMPRESA WHERE ORVAN_FIS__PKG_CTB_ONLINE__CONTABILIZA(CODIGO_EMPRESA, 'OCG', "
          "'LISTA', 0) "
          "IS NULL");
}

// Can be called at any time, also twice in a row, because the failing DROP is swallowed.
void removePlantedFault(const engine::Connection& connection) {
    try {
        // Drops only a view: the table it stood for is never touched, and without a view this fails.
        connection.execute("DROP VIEW ORVAN_PEC.PARAMETRO_ORDEM_COMPRA_GADO");
    } catch (const engine::Error&) {
    }
}

ErrorScreenshotTour::ErrorScreenshotTour(const QString& directory, UnexpectedWindows& unexpected,
                                         QObject* parent)
    : QObject(parent)
    , m_directory(directory)
    , m_unexpected(unexpected) {
    // A timer is used because a modal dialog holds up the code that opened it while its own event
    // loop still delivers timer events.
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, &ErrorScreenshotTour::poll);
    m_timer.start();
}

// Compares with the paths recorded in this run and not with the directory, so a picture left by an
// earlier run does not count as written.
QStringList ErrorScreenshotTour::missing() const {
    QStringList missing;
    for (const QString& name : {ErrorDialog, Inconsistencies, ReportName}) {
        const QString path = QDir(m_directory).filePath(name + QStringLiteral(".png"));
        if (!m_written.contains(path))
            missing << name;
    }
    return missing;
}

void ErrorScreenshotTour::closeListScreens() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->objectName() == QStringLiteral("F_LiberacaoCotaOC"))
            click(window, "B_Sair");
}

// Acts once per modal window: the property marks those already handled, otherwise the same dialog
// would be photographed again every 100 ms while it is open.
void ErrorScreenshotTour::poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible() || modal->property("orvanErrorTourHandled").toBool())
        return;
    if (modal->objectName() == ErrorDialog) {
        onErrorDialog(modal);
    } else if (modal->objectName() == Inconsistencies) {
        onInconsistencies(modal);
    } else if (qobject_cast<QFileDialog*>(modal) != nullptr) {
        onFileDialog(modal);
    } else {
        // These windows are not marked, so one that stays open is passed on again at each tick.
        m_unexpected.handle(modal);
        return;
    }
    // Set after the handlers have returned. They only queue their clicks, so for the error dialog
    // the queued reset to false comes after this line and is not overwritten by it.
    modal->setProperty("orvanErrorTourHandled", true);
}

void ErrorScreenshotTour::onErrorDialog(QWidget* dialog) {
    capture(dialog, ErrorDialog);
    QPointer<QWidget> target(dialog);
    // Queued so that poll finishes and marks the dialog before the click closes it.
    QTimer::singleShot(0, dialog, [target] {
        if (target) {
            target->setProperty("orvanErrorTourHandled", false); // the dialog is reused for the next error
            click(target, "SpeedButton1");
        }
    });
}

// The click on B_PDF opens the file dialog and waits in a nested event loop. There the timer still
// fires, and poll finds the file dialog and passes it to onFileDialog. The mark on this screen
// keeps it from being handled again meanwhile.
void ErrorScreenshotTour::onInconsistencies(QWidget* screen) {
    capture(screen, Inconsistencies);
    QTimer::singleShot(0, screen, [this, screen] {
        // A picture of an earlier run would make the file dialog ask before replacing it.
        QFile::remove(QDir(m_directory).filePath(ReportName + QStringLiteral(".pdf")));
        click(screen, "B_PDF"); // returns when the file is written
        reportToPng();
        // Comes last, because the screen is needed until the PDF has been written.
        click(screen, "B_Sair");
    });
}

void ErrorScreenshotTour::onFileDialog(QWidget* dialog) {
    // The static_cast holds because poll calls this only after its qobject_cast to QFileDialog
    // succeeded.
    auto* files = static_cast<QFileDialog*>(dialog);
    QTimer::singleShot(0, files, [this, files] {
        // Typed into the name field, as the operator does (selectFile leaves a focused field alone).
        if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->setText(QDir(m_directory).absoluteFilePath(ReportName + QStringLiteral(".pdf")));
        static_cast<QDialog*>(files)->accept(); // QFileDialog hides it; it checks the name first
    });
}

void ErrorScreenshotTour::reportToPng() {
    const QString pdf = QDir(m_directory).filePath(ReportName + QStringLiteral(".pdf"));
    // Has no extension because pdftoppm adds .png itself; -singlefile keeps it from adding a page
    // number as well. Only page 1 is rendered, at 110 dpi.
    const QString png = QDir(m_directory).filePath(ReportName);
    QProcess pdftoppm;
    pdftoppm.start(QStringLiteral("pdftoppm"),
                   {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("110"), QStringLiteral("-f"),
                    QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                    QStringLiteral("-singlefile"), pdf, png});
    // Blocks for up to 60 seconds. A program that cannot be started also ends here, and the
    // missing entry in m_written makes missing() report the name.
    if (!pdftoppm.waitForFinished(60000) || pdftoppm.exitCode() != 0) {
        qWarning("orvan-host: pdftoppm (poppler-utils) could not render %s", qUtf8Printable(pdf));
        return;
    }
    m_written << png + QStringLiteral(".png");
}

// An empty path means that no picture was written, so nothing is recorded.
void ErrorScreenshotTour::capture(QWidget* window, const QString& name) {
    const QString path = writePicture(window, m_directory, name);
    if (!path.isEmpty())
        m_written << path;
}

} // namespace host
