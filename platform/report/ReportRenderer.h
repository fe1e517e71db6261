#pragma once

#include "platform/report/ReportBand.h"
#include "platform/report/ReportPageSetup.h"

#include <QStringList>

#include <vector>

class QPagedPaintDevice;
class QPainter;

namespace platform::data {
class Query;
}

namespace platform::report {

// Lays a report out on the pages of one device and draws it: the header at the top of every page,
// the footer at the bottom, the detail once per record in between. A detail row that does not fit
// the rest of a page moves whole to the next one; a row taller than a whole page starts on a fresh
// page and its memos continue on the following ones, so no row ever runs into the footer.
class ReportRenderer {
public:
    ReportRenderer(const ReportPageSetup& setup, const ReportBand& header, const ReportBand& detail,
                   const ReportBand& footer, const data::Query* query, const QString& printDate);

    // The device's page must already have the report's paper, without margins of its own.
    // Returns the number of pages drawn.
    int render(QPagedPaintDevice& device);

private:
    struct MemoLines {
        const ReportElement* memo;
        QStringList lines;
        double lineHeightMm;
    };
    struct RowPlan {
        std::vector<MemoLines> memos;
        double heightMm = 0.0;
    };

    RowPlan planRow(int record) const;
    QStringList wrap(const ReportElement& memo, const QString& text) const;
    double lineHeightMm(const ReportElement& element) const;

    void startPage();
    void drawBand(const ReportBand& band, double topMm, int record);
    void drawRow(const RowPlan& plan, int record);
    void drawLongRow(const RowPlan& plan, int record);
    void drawMemoLine(const ReportElement& memo, const QString& text, double topMm, double heightMm);
    QPointF toDevice(double leftMm, double topMm) const;
    double detailTopMm() const { return m_header.heightMm(); }
    double detailBottomMm() const { return m_setup.printableHeightMm() - m_footer.heightMm(); }

    const ReportPageSetup& m_setup;
    const ReportBand& m_header;
    const ReportBand& m_detail;
    const ReportBand& m_footer;
    const data::Query* m_query;
    QString m_printDate;

    QPagedPaintDevice* m_device = nullptr;
    QPainter* m_painter = nullptr;
    double m_dotsPerMm = 1.0;
    int m_page = 0;
    double m_yMm = 0.0; // where the next detail row starts, from the top margin
};

} // namespace platform::report
