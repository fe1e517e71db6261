/*
 * Runs a banded report on a printer, into a PDF file or in a preview window, with one rendering
 * path for all three. print picks the route by device type, and each route ends in renderTo, which
 * calls the before-print handler, sets the page and lets ReportRenderer draw the bands. PDF output
 * goes through writePdf, which serves both the file the user keeps and the temporary one handed to
 * a print queue.
 */
#include "platform/report/Report.h"

#include "platform/core/Exception.h"
#include "platform/core/FormatSettings.h"
#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "platform/report/ReportRenderer.h"
#if ORVAN_HAVE_CUPS
#include "platform/report/PrintQueue.h"
#endif
#include "platform/ui/Application.h"

#include <QDate>
#include <QDir>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <QTemporaryFile>

namespace platform::report {

namespace {

// The wait cursor while pages are laid out, restored on every way out.
class BusyCursor {
public:
    // Qt stacks override cursors, so each set needs exactly one restore; copying is disabled to
    // keep that pairing.
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

QString noPrinterText() {
    return QStringLiteral("Nenhuma impressora está instalada neste computador.\n"
                          "O relatório pode ser visualizado na tela ou gravado em um arquivo PDF.");
}

} // namespace

Report::Report(QObject* parent, const QString& name)
    : QObject(parent) {
    setObjectName(name);
}

Report::~Report() = default;

// Searches header, detail and footer in that order, so with duplicate names the first band wins.
ReportElement* Report::element(const QString& name) const {
    for (const ReportBand* band : {&m_header, &m_detail, &m_footer})
        if (ReportElement* found = band->element(name))
            return found;
    return nullptr;
}

bool Report::hasPrinter() {
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

void Report::applyPageLayout(QPagedPaintDevice& device) const {
    // The report draws its own margins: the device's page is the bare paper.
    const QPageSize paper(m_setup.paperMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    // Zero margins and full-page mode put the origin at the paper's corner, so margins drawn by
    // the report are not added to the device's.
    QPageLayout layout(paper, m_setup.orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    layout.setMode(QPageLayout::FullPageMode);
    // Only QPrinter has this extra flag; for a PDF writer the cast gives null and the layout alone
    // applies.
    if (auto* printer = dynamic_cast<QPrinter*>(&device))
        printer->setFullPage(true);
    device.setPageLayout(layout);
}

int Report::renderTo(QPagedPaintDevice& device) {
    BusyCursor busy;
    // Runs before the page setup and the data source are read, so changes the handler makes to
    // them count in this run.
    if (m_beforePrint)
        m_beforePrint();
    applyPageLayout(device);
    // The source is held by a QPointer and may have been destroyed since it was set; the renderer
    // then gets a null query.
    const data::Query* query = m_source.isNull() ? nullptr : m_source->dataSet();
    ReportRenderer renderer(m_setup, m_header, m_detail, m_footer, query,
                            FormatSettings::dateToStr(QDate::currentDate()));
    m_lastPageCount = renderer.render(device);
    return m_lastPageCount;
}

int Report::printToPdf(const QString& path) {
    // Written beside the target and moved over it at the end: a failed run leaves an earlier file whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw platform::Exception("Não foi possível gravar o arquivo \"" + path.toStdString() +
                                  "\": " + file.errorString().toStdString());
    // If rendering throws, commit is never reached and QSaveFile discards its temporary file.
    const int pages = writePdf(file);
    if (!file.commit())
        throw platform::Exception("Não foi possível gravar o arquivo \"" + path.toStdString() +
                                  "\": " + file.errorString().toStdString());
    return pages;
}

// Expects a device already open for writing and leaves closing or committing to the caller.
int Report::writePdf(QIODevice& file) {
    QPdfWriter writer(&file);
    writer.setResolution(600);
    writer.setCreator(QStringLiteral("orvan"));
    writer.setTitle(objectName());
    return renderTo(writer);
}

void Report::print(QWidget* parent) {
    switch (m_device) {
    case Device::Printer:
        printOnPrinter(parent);
        return;
    case Device::PdfFile:
        if (m_pdfFileName.isEmpty())
            throw platform::Exception("O relatório não tem um arquivo PDF de destino.");
        printToPdf(m_pdfFileName);
        return;
    case Device::Screen:
        preview(parent);
        return;
    }
}

void Report::printOnPrinter(QWidget* parent) {
    if (!hasPrinter())
        throw platform::Exception(noPrinterText().toStdString());
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(objectName());
    // Set now so the dialog opens with the report's paper. Rendering applies the layout again, so
    // a paper size picked in the dialog does not replace the report's.
    applyPageLayout(printer);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Imprimir"));
    if (dialog.exec() != QDialog::Accepted)
        return;
#if ORVAN_HAVE_CUPS
    // Native format means a real printer was chosen. Printing to a PDF file from the dialog skips
    // the queue and is rendered straight to the printer object.
    if (printer.outputFormat() == QPrinter::NativeFormat) {
        printThroughQueue(printer);
        return;
    }
#endif
    renderTo(printer);
}

#if ORVAN_HAVE_CUPS
// Qt hands a printer's job to CUPS and drops what CUPS answers: the job goes through here instead, as
// the same PDF Qt would send, so that a stopped queue or a refused job is told to the operator.
void Report::printThroughQueue(const QPrinter& choices) {
    const PrintQueue queue(choices.printerName());
    // Asked before rendering, so a stopped queue is reported without first laying out the pages.
    queue.checkReady();
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/orvan-relatorio-XXXXXX.pdf"));
    if (!file.open())
        throw platform::Exception("Não foi possível preparar o relatório para a impressora: " +
                                  file.errorString().toStdString());
    writePdf(file);
    // Closing flushes the PDF to disk so CUPS can read it by name. The file itself stays until the
    // QTemporaryFile goes out of scope, which is after submit returns.
    file.close();
    queue.submit(file.fileName(), objectName(), choices);
}
#endif

void Report::preview(QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(objectName());
    applyPageLayout(printer);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("ReportPreview"));
    dialog.setWindowTitle(QStringLiteral("Visualização de impressão"));
    dialog.resize(900, 700);
    // Runs inside the dialog's event loop: nothing may escape it (see Application::guard).
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* target) {
        // The dialog can request pages more than once, for instance after a change of orientation;
        // each request is a full run, before-print handler included.
        ui::Application::instance().guard(this, [&] { renderTo(*target); });
    });
    // Blocks until the dialog closes, which keeps the local printer alive for every paint request.
    dialog.exec();
}

} // namespace platform::report
