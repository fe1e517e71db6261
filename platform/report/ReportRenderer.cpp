/*
 * Spreads a report's records over pages and paints them. render() plans a row, which wraps its
 * stretching elements and fixes its height, then draws it at the cursor, on a new page or across
 * several pages. Vertical places are millimetres below the top margin until toDevice() adds the
 * margins and scales them to dots. The cursor m_yMm ties the steps together: startPage() sets it
 * back to the top of the detail area and the row methods move it down. render() sets device,
 * painter and scale first, and the other methods rely on them.
 */
#include "platform/report/ReportRenderer.h"

#include "platform/core/Exception.h"
#include "platform/data/Query.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace platform::report {

namespace {

// Rounding of millimetres must not push a row that fits exactly onto the next page.
constexpr double Tolerance = 1e-6;

} // namespace

ReportRenderer::ReportRenderer(const ReportPageSetup& setup, const ReportBand& header,
                               const ReportBand& detail, const ReportBand& footer, const data::Query* query,
                               const QString& printDate)
    : m_setup(setup)
    , m_header(header)
    , m_detail(detail)
    , m_footer(footer)
    , m_query(query)
    , m_printDate(printDate) {}

int ReportRenderer::render(QPagedPaintDevice& device) {
    // With 277 mm printable, a 20 mm header and a 15 mm footer, the detail area runs from 20 to
    // 262 mm.
    if (detailBottomMm() - detailTopMm() <= Tolerance)
        throw platform::Exception(
            "The report's header and footer leave no room for the detail band on the page");
    QPainter painter;
    if (!painter.begin(&device))
        throw platform::Exception("The report could not start drawing on its output device");
    m_device = &device;
    m_painter = &painter;
    m_dotsPerMm = device.logicalDpiX() / 25.4;
    m_page = 0;
    try {
        // The first page comes before the records are counted, so a report without an active query
        // still prints one page with header and footer.
        startPage();
        const int records = m_query != nullptr && m_query->isActive() ? m_query->recordCount() : 0;
        for (int record = 0; record < records; ++record) {
            const RowPlan plan = planRow(record);
            const double room = detailBottomMm() - detailTopMm();
            // With a detail area from 20 to 262 mm and the cursor at 250, a 12 mm row still fits,
            // a 13 mm row opens a new page, and a 300 mm row is split.
            if (m_yMm + plan.heightMm <= detailBottomMm() + Tolerance) {
                drawRow(plan, record);
            } else if (plan.heightMm <= room + Tolerance) {
                startPage();
                drawRow(plan, record);
            } else {
                drawLongRow(plan, record);
            }
        }
    } catch (...) {
        painter.end();
        throw;
    }
    painter.end();
    return m_page;
}

void ReportRenderer::startPage() {
    // Painting has already opened page one, so only later pages ask the device for another.
    if (m_page > 0 && !m_device->newPage())
        throw platform::Exception("The output device refused a new page");
    // Counted before the bands are drawn, because their page number is taken from m_page.
    ++m_page;
    drawBand(m_header, 0.0, -1);
    drawBand(m_footer, detailBottomMm(), -1);
    m_yMm = detailTopMm();
}

QPointF ReportRenderer::toDevice(double leftMm, double topMm) const {
    return QPointF((m_setup.leftMm + leftMm) * m_dotsPerMm, (m_setup.topMm + topMm) * m_dotsPerMm);
}

void ReportRenderer::drawBand(const ReportBand& band, double topMm, int record) {
    ReportContext context{m_query, record, m_page, m_printDate};
    for (const auto& element : band.elements()) {
        // Stretching elements are painted line by line from the row plan; drawing them here as
        // well would print them twice.
        if (element->stretches())
            continue;
        const QRectF place = element->rectMm();
        element->draw(*m_painter, toDevice(place.left(), topMm + place.top()), m_dotsPerMm, context);
    }
}

double ReportRenderer::lineHeightMm(const ReportElement& element) const {
    return QFontMetricsF(element.font().toQFont(), m_device).lineSpacing() / m_dotsPerMm;
}

QStringList ReportRenderer::wrap(const ReportElement& memo, const QString& text) const {
    QStringList lines;
    const double widthPx = memo.rectMm().width() * m_dotsPerMm;
    const QFont font = memo.font().toQFont();
    QString normalised = text;
    // CR LF goes first; replacing a lone CR first would turn one break into two.
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    for (const QString& paragraph : normalised.split(u'\n')) {
        if (paragraph.isEmpty()) {
            // A blank line stays as an empty entry, so it still takes up its height.
            lines.append(QString());
            continue;
        }
        QTextLayout layout(paragraph, font, m_device);
        // A word wider than the memo (a long code, a path) breaks where the width ends.
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(widthPx);
            // Blanks left at a break would shift right-aligned and centred lines.
            lines.append(paragraph.mid(line.textStart(), line.textLength()).trimmed());
        }
        layout.endLayout();
    }
    // Trailing line breaks add nothing to print.
    while (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

ReportRenderer::RowPlan ReportRenderer::planRow(int record) const {
    RowPlan plan;
    plan.heightMm = m_detail.heightMm();
    const ReportContext context{m_query, record, m_page, m_printDate};
    for (const auto& element : m_detail.elements()) {
        if (!element->stretches())
            continue;
        MemoLines memo{element.get(), wrap(*element, element->text(context)), lineHeightMm(*element)};
        // A 5 mm band with a memo at 1 mm holding three lines of 4 mm becomes 13 mm high; with one
        // line it stays at 5.
        plan.heightMm =
            std::max(plan.heightMm, element->rectMm().top() + memo.lines.size() * memo.lineHeightMm);
        plan.memos.push_back(std::move(memo));
    }
    return plan;
}

void ReportRenderer::drawMemoLine(const ReportElement& memo, const QString& text, double topMm,
                                  double heightMm) {
    if (text.isEmpty())
        return;
    m_painter->save();
    m_painter->setFont(memo.font().toQFont());
    m_painter->setPen(Qt::black);
    const QPointF corner = toDevice(memo.rectMm().left(), topMm);
    const QRectF box(corner, QSizeF(memo.rectMm().width() * m_dotsPerMm, heightMm * m_dotsPerMm));
    m_painter->drawText(box, memo.qtAlignment() | Qt::TextSingleLine | Qt::TextDontClip, text);
    m_painter->restore();
}

void ReportRenderer::drawRow(const RowPlan& plan, int record) {
    // Room is not checked here: render() has already made sure that the row fits.
    drawBand(m_detail, m_yMm, record);
    for (const MemoLines& memo : plan.memos) {
        double top = m_yMm + memo.memo->rectMm().top();
        for (const QString& line : memo.lines) {
            drawMemoLine(*memo.memo, line, top, memo.lineHeightMm);
            top += memo.lineHeightMm;
        }
    }
    m_yMm += plan.heightMm;
}

void ReportRenderer::drawLongRow(const RowPlan& plan, int record) {
    // A fresh page gives the long row all the room there is; its fixed texts go on the first page.
    if (m_yMm > detailTopMm() + Tolerance)
        startPage();
    drawBand(m_detail, m_yMm, record);
    // next holds the first unprinted line of each memo and top its place, so memos of different
    // length advance independently over the pages.
    std::vector<qsizetype> next(plan.memos.size(), 0);
    std::vector<double> top(plan.memos.size());
    for (size_t i = 0; i < plan.memos.size(); ++i)
        top[i] = m_yMm + plan.memos[i].memo->rectMm().top();
    // The band's own height counts on the first page only; later pages hold memo lines alone.
    double rowFloor = std::min(m_yMm + m_detail.heightMm(), detailBottomMm());
    for (;;) {
        double lowest = rowFloor;
        bool more = false;
        for (size_t i = 0; i < plan.memos.size(); ++i) {
            const MemoLines& memo = plan.memos[i];
            // A line that fits on no page would otherwise turn pages without end.
            if (memo.lineHeightMm > detailBottomMm() - detailTopMm())
                throw platform::Exception(
                    "A line of the report's memo is taller than the room for the detail band");
            while (next[i] < memo.lines.size() &&
                   top[i] + memo.lineHeightMm <= detailBottomMm() + Tolerance) {
                drawMemoLine(*memo.memo, memo.lines[next[i]], top[i], memo.lineHeightMm);
                top[i] += memo.lineHeightMm;
                ++next[i];
            }
            lowest = std::max(lowest, top[i]);
            more = more || next[i] < memo.lines.size();
        }
        if (!more) {
            // The next row starts below whatever reaches lowest on this last page.
            m_yMm = lowest;
            return;
        }
        startPage();
        rowFloor = detailTopMm();
        for (double& t : top)
            t = detailTopMm();
    }
}

} // namespace platform::report
