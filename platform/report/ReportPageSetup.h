#pragma once

#include <QPageLayout>
#include <QSizeF>

namespace platform::report {

// The paper and its margins, all in millimetres. The paper size is given for portrait; landscape
// swaps it. The margins are the report's own: it draws the whole page itself, so a device's minimum
// margins never shift what the report laid out.
struct ReportPageSetup {
    QSizeF paperMm{210.0, 297.0};
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    double topMm = 10.0;
    double leftMm = 10.0;
    double rightMm = 10.0;
    double bottomMm = 10.0;

    QSizeF pageSizeMm() const {
        return orientation == QPageLayout::Portrait ? paperMm : paperMm.transposed();
    }
    double printableWidthMm() const { return pageSizeMm().width() - leftMm - rightMm; }
    double printableHeightMm() const { return pageSizeMm().height() - topMm - bottomMm; }
};

} // namespace platform::report
