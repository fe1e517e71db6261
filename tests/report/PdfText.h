#pragma once

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <stdexcept>
#include <vector>

// A PDF read back the way a person checks a printout: poppler's pdftotext (a separate program, so
// its licence stays out of the code under test), as laid-out text or as words with their boxes.
namespace pdftext {

inline QString run(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"), arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        throw std::runtime_error("pdftotext failed (is poppler-utils installed?): " +
                                 process.readAllStandardError().toStdString());
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The text of every page, laid out as printed; pages split on the form feed pdftotext writes.
inline QStringList layoutPages(const QString& pdf) {
    QStringList pages = run({QStringLiteral("-layout"), pdf, QStringLiteral("-")}).split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

struct Word {
    int page;                      // 1-based
    double xMin, yMin, xMax, yMax; // points from the page's top-left corner
    QString text;
};

inline std::vector<Word> words(const QString& pdf) {
    const QString html = run({QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    static const QRegularExpression tag(
        QStringLiteral("<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    std::vector<Word> found;
    int page = 0;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (match.captured(0).startsWith(QStringLiteral("<page"))) {
            ++page;
            continue;
        }
        QString text = match.captured(5);
        text.replace(QStringLiteral("&amp;"), QStringLiteral("&"))
            .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&quot;"), QStringLiteral("\""));
        found.push_back({page, match.captured(1).toDouble(), match.captured(2).toDouble(),
                         match.captured(3).toDouble(), match.captured(4).toDouble(), text});
    }
    return found;
}

// The size of each page in points, from pdftotext's page boxes.
inline std::vector<QSizeF> pageSizes(const QString& pdf) {
    const QString html = run({QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    static const QRegularExpression tag(QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\""));
    std::vector<QSizeF> sizes;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        sizes.emplace_back(match.captured(1).toDouble(), match.captured(2).toDouble());
    }
    return sizes;
}

// The first page as a grey picture at the resolution given, drawn by poppler's pdftoppm.
inline QImage firstPage(const QString& pdf, int dpi) {
    const QString prefix = pdf + QStringLiteral(".page");
    QProcess process;
    process.start(QStringLiteral("pdftoppm"),
                  {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"),
                   QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, prefix});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        throw std::runtime_error("pdftoppm failed: " + process.readAllStandardError().toStdString());
    QImage page(prefix + QStringLiteral(".png"));
    QFile::remove(prefix + QStringLiteral(".png"));
    return page.convertToFormat(QImage::Format_Grayscale8);
}

// Where a picture has ink: the box around its dark pixels.
inline QRect inkOf(const QImage& page) {
    QRect ink;
    for (int y = 0; y < page.height(); ++y) {
        const uchar* line = page.constScanLine(y);
        for (int x = 0; x < page.width(); ++x)
            if (line[x] < 200)
                ink |= QRect(x, y, 1, 1);
    }
    return ink;
}

// Pixels dark enough to be ink: thin glyphs drawn small are grey, not black.
inline bool isInk(const QImage& page, int x, int y) {
    return page.constScanLine(y)[x] < 200;
}

inline int inkPixels(const QImage& page) {
    int count = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            count += isInk(page, x, y);
    return count;
}

// The ink of one page with no ink of the other within a pixel of it: two drawings of the same page
// by different means differ in their edges only.
inline int inkApart(const QImage& page, const QImage& other) {
    int apart = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            if (!isInk(page, x, y))
                continue;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx) {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    near = nx >= 0 && ny >= 0 && nx < other.width() && ny < other.height() &&
                           isInk(other, nx, ny);
                }
            apart += !near;
        }
    return apart;
}

inline double pointsToMm(double points) {
    return points * 25.4 / 72.0;
}

} // namespace pdftext
