#pragma once

#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "platform/report/ReportBand.h"
#include "platform/report/ReportPageSetup.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QIODevice;
class QPagedPaintDevice;
class QPrinter;
class QWidget;

namespace platform::report {

// A banded list report: a header band on every page, one detail band per record of its data
// source (the data pipeline), a footer band on every page, on a page set up in millimetres. It
// prints to the device chosen by deviceType: the printer (through the print dialog, where the
// operator picks a printer or printing to a PDF file), a PDF file, or the screen preview. The
// before-print handler runs once before every run, on any device.
//
// Errors (no printer, a file that cannot be written) are raised as platform::Exception with a text
// for the operator.
class Report : public QObject {
    Q_OBJECT
public:
    enum class Device { Screen, Printer, PdfFile };

    explicit Report(QObject* parent = nullptr, const QString& name = QString());
    ~Report() override;

    ReportPageSetup& pageSetup() { return m_setup; }
    const ReportPageSetup& pageSetup() const { return m_setup; }
    ReportBand& header() { return m_header; }
    ReportBand& detail() { return m_detail; }
    ReportBand& footer() { return m_footer; }
    ReportElement* element(const QString& name) const; // in any band; nullptr when absent
    template <typename T> T* elementAs(const QString& name) const { return dynamic_cast<T*>(element(name)); }

    void setDataSource(data::DataSource* source) { m_source = source; }
    data::DataSource* dataSource() const { return m_source; }
    void setBeforePrint(std::function<void()> handler) { m_beforePrint = std::move(handler); }

    void setDeviceType(Device device) { m_device = device; }
    Device deviceType() const { return m_device; }
    void setPdfFileName(const QString& path) { m_pdfFileName = path; }
    QString pdfFileName() const { return m_pdfFileName; }

    // Prints on the chosen device. Printer: the print dialog first (nothing is printed when the
    // operator cancels it); no printer installed is an error. Screen: the preview, modal.
    void print(QWidget* parent = nullptr);
    // The report as a PDF file; returns the number of pages.
    int printToPdf(const QString& path);
    // Draws the report on a device whose page the report sets up; returns the number of pages.
    int renderTo(QPagedPaintDevice& device);

    int lastPageCount() const { return m_lastPageCount; }

    // True when the system has at least one printer.
    static bool hasPrinter();

private:
    void applyPageLayout(QPagedPaintDevice& device) const;
    void printOnPrinter(QWidget* parent);
    void printThroughQueue(const QPrinter& choices);
    int writePdf(QIODevice& file);
    void preview(QWidget* parent);

    ReportPageSetup m_setup;
    ReportBand m_header{ReportBand::Kind::Header};
    ReportBand m_detail{ReportBand::Kind::Detail};
    ReportBand m_footer{ReportBand::Kind::Footer};
    QPointer<data::DataSource> m_source;
    std::function<void()> m_beforePrint;
    Device m_device = Device::Screen;
    QString m_pdfFileName;
    int m_lastPageCount = 0;
};

} // namespace platform::report
