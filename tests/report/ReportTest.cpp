// The report engine drawn to real PDF files and read back as a person reads a printout.

#include "PdfText.h"
#include "TempDatabase.h"

#include "platform/core/Exception.h"
#include "platform/data/DataSource.h"
#include "platform/data/Database.h"
#include "platform/data/Query.h"
#include "platform/report/Report.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

using platform::report::Report;
using platform::report::ReportAlignment;
using platform::report::ReportDBMemo;
using platform::report::ReportDBText;
using platform::report::ReportFont;
using platform::report::ReportLabel;
using platform::report::ReportLine;
using platform::report::ReportSystemVariable;

// Prints a small list report from a temporary database to a PDF in a temporary folder, then reads
// the file back through the pdftext helpers and compares words, boxes and page sizes with the
// layout. The fixture holds the database, query, source and report. Each test changes or fills
// them, prints, and checks what came out. Rows have to be added before the query is opened, and a
// test that prints again through printed() closes the query in between. The layout is in
// millimetres and the PDF boxes are in points, so one side is converted before comparing.
constexpr double MmPerPoint = 25.4 / 72.0;

// Doubles each single quote and adds the outer ones, so D'A becomes 'D''A'. Line breaks go into
// the literal as they are, which is how the memos get several lines.
std::string sqlText(const QString& text) {
    QString quoted = text;
    quoted.replace(u'\'', QStringLiteral("''"));
    return "'" + quoted.toStdString() + "'";
}

// A list report over a table of rows with an id and a memo text, laid out as the screens' reports
// are: A4, a header with a title, a detail row with the id and a stretching memo, a footer with the
// date and the page number.
class ReportTest : public testing::Test {
protected:
    // Only describes the query. It is opened in printed(), so the rows a test inserts first are in
    // its result.
    void SetUp() override {
        db.exec("CREATE TABLE LINHA (ID NUMBER, CODIGO VARCHAR2(20), TEXTO VARCHAR2(4000));");
        database.setDatabaseName(QStringLiteral("Data_Base"));
        database.setParams({QStringLiteral("SERVER NAME=TESTDB"), QStringLiteral("USER NAME=ANY")});
        query.setDatabaseName(QStringLiteral("Data_Base"));
        query.setSql({QStringLiteral("SELECT ID, CODIGO, TEXTO FROM LINHA ORDER BY ID")});
        source.setDataSet(&query);

        auto& setup = report.pageSetup();
        // Between side margins of 6.35 mm this leaves 210.079 - 12.7 = 197.379 mm, so the 197 mm
        // lines of the bands fit.
        setup.paperMm = QSizeF(210.079, 296.863);
        setup.topMm = setup.leftMm = setup.rightMm = 6.35;
        setup.bottomMm = 19.05;
        report.setDataSource(&source);

        report.header().setHeightMm(20.0);
        // Positions are measured from the corner of the band, in millimetres: left, top, width,
        // height. The box ends at 99.748 + 97.102 = 196.85 mm, the edge that right alignment works
        // from.
        auto* title = report.header().add<ReportLabel>(
            QStringLiteral("titulo"), QStringLiteral("Relação de Teste"), 99.748, 5.0, 97.102, 6.0);
        title->setFont(font(14, true));
        title->setAlignment(ReportAlignment::Right);
        report.header().add<ReportLine>(QStringLiteral("linha"), 0.0, 18.0, 197.0);

        // 3.7 mm is just the 0.3 mm offset plus the 3.4 mm of the two fields. A longer memo has to
        // make the row grow.
        report.detail().setHeightMm(3.7);
        auto* codigo = report.detail().add<ReportDBText>(QStringLiteral("codigo"), QStringLiteral("CODIGO"),
                                                         0.5, 0.3, 20.0, 3.4);
        codigo->setFont(font(8));
        auto* texto = report.detail().add<ReportDBMemo>(QStringLiteral("texto"), QStringLiteral("TEXTO"),
                                                        40.0, 0.3, 85.461, 3.4);
        texto->setFont(font(8));

        // The 5.0 here and the header's 20.0 are repeated in footerTopPt() and headerBottomPt().
        // Change them together, or the band checks measure the wrong limits.
        report.footer().setHeightMm(5.0);
        report.footer().add<ReportLine>(QStringLiteral("rodape"), 0.0, 0.0, 197.0);
        report.footer()
            .add<ReportLabel>(QStringLiteral("emissao"), QStringLiteral("Emissão:"), 138.377, 1.0, 14.023,
                              3.9)
            ->setFont(font(9));
        report.footer()
            .add<ReportSystemVariable>(QStringLiteral("data"), ReportSystemVariable::Kind::PrintDate, 153.723,
                                       1.0, 16.404, 3.9)
            ->setFont(font(9));
        report.footer()
            .add<ReportLabel>(QStringLiteral("pag"), QStringLiteral("Pag.:"), 178.859, 1.0, 7.408, 3.9)
            ->setFont(font(9));
        // The box ends at 194.998 + 1.852 = 196.85 mm, the same right edge as the title.
        auto* pagina = report.footer().add<ReportSystemVariable>(
            QStringLiteral("pagina"), ReportSystemVariable::Kind::PageNumber, 194.998, 1.0, 1.852, 3.9);
        pagina->setFont(font(9));
        pagina->setAlignment(ReportAlignment::Right);
    }

    static ReportFont font(double size, bool bold = false) {
        ReportFont f;
        f.pointSize = size;
        f.bold = bold;
        return f;
    }

    // Id 7 gets the code R0007. The tests recognise a row by R and exactly four digits, so ids
    // have to stay below 10000.
    void addRow(int id, const QString& texto) {
        db.exec("INSERT INTO LINHA VALUES (" + std::to_string(id) + ", 'R" +
                QString::number(id).rightJustified(4, u'0').toStdString() + "', " + sqlText(texto) + ");");
    }

    // Writes to the same path each time, so a second run replaces the first PDF. The file lasts
    // only as long as the fixture's temporary folder.
    QString printed() {
        query.open();
        const QString path = dir.filePath(QStringLiteral("report.pdf"));
        report.printToPdf(path);
        return path;
    }

    // Top of the footer band and bottom of the header band, in points from the top of the paper.
    double footerTopPt() const {
        const auto& setup = report.pageSetup();
        return (setup.topMm + setup.printableHeightMm() - 5.0) / MmPerPoint;
    }
    // With the top margin of 6.35 mm this is 26.35 mm, or about 74.7 points.
    double headerBottomPt() const { return (report.pageSetup().topMm + 20.0) / MmPerPoint; }

    // Members are destroyed in reverse order: the report goes before the source it was given, the
    // source before its query, and the temporary database last.
    TempDatabase db;
    platform::data::Database database;
    platform::data::Query query;
    platform::data::DataSource source;
    Report report{nullptr, QStringLiteral("Relatorio")};
    QTemporaryDir dir;
};

TEST_F(ReportTest, EveryPageHasItsHeaderFooterAndNumberAndNoRowRunsIntoTheFooter) {
    // Every seventh row has a memo of four lines, so rows of different heights meet the page ends.
    for (int id = 1; id <= 300; ++id)
        addRow(id,
               id % 7 == 0 ? QStringLiteral("primeira\nsegunda\nterceira\nquarta") : QStringLiteral("curta"));
    const QString pdf = printed();
    // Makes sure there are several page ends to check. 42 of the 300 rows have the tall memo.
    EXPECT_GT(report.lastPageCount(), 5);

    const QStringList pages = pdftext::layoutPages(pdf);
    // Stops the test here if the counts differ, since the page numbers compared below would then
    // mean little.
    ASSERT_EQ(pages.size(), report.lastPageCount());
    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    for (int page = 1; page <= pages.size(); ++page) {
        SCOPED_TRACE(page);
        const QString& text = pages[page - 1];
        EXPECT_TRUE(text.contains(QStringLiteral("Relação de Teste")));
        // The \s+ parts accept whatever gaps the laid-out text has between the footer's elements.
        // The captures are the date and the page number.
        const QRegularExpressionMatch number =
            QRegularExpression(QStringLiteral("Emissão:\\s+(\\S+)\\s+Pag\\.:\\s+(\\d+)")).match(text);
        ASSERT_TRUE(number.hasMatch()) << text.right(300).toStdString();
        EXPECT_EQ(number.captured(1), today);
        EXPECT_EQ(number.captured(2).toInt(), page);
    }

    // Every row once, in order; the four lines of a memo beside their row on its page; nothing
    // between the header's and the footer's bands but rows.
    const QStringList quatroLinhas = {QStringLiteral("primeira"), QStringLiteral("segunda"),
                                      QStringLiteral("terceira"), QStringLiteral("quarta")};
    std::vector<pdftext::Word> rows;
    std::vector<pdftext::Word> memoWords;
    for (const pdftext::Word& word : pdftext::words(pdf)) {
        // Only words of the detail rows pass the filter below. Header and footer words lie outside
        // the limits by design and would fail the band checks.
        const bool isRow = QRegularExpression(QStringLiteral("^R\\d{4}$")).match(word.text).hasMatch();
        if (!isRow && word.text != QStringLiteral("curta") && !quatroLinhas.contains(word.text))
            continue;
        EXPECT_LE(word.yMax, footerTopPt() + 0.1) << word.text.toStdString() << " on page " << word.page;
        EXPECT_GE(word.yMin, headerBottomPt() - 0.1) << word.text.toStdString() << " on page " << word.page;
        (isRow ? rows : memoWords).push_back(word);
    }
    // The count and the numbering work together: a lost, repeated or swapped row either changes
    // the 300 or shifts an id, as rows[6] must read R0007.
    ASSERT_EQ(rows.size(), 300u);
    for (size_t i = 0; i < rows.size(); ++i) {
        const int id = rows[i].text.mid(1).toInt();
        EXPECT_EQ(id, static_cast<int>(i) + 1);
        if (id % 7 != 0)
            continue;
        // Collects memo words on the row's page that start between 0.5 points above it and 45
        // points below. The next tall memo is seven rows away, at least 7 x 3.7 mm or about 73
        // points, so its words stay out.
        QStringList beside;
        for (const pdftext::Word& word : memoWords) {
            if (word.page == rows[i].page && word.yMin > rows[i].yMin - 0.5 &&
                word.yMin < rows[i].yMin + 45 && quatroLinhas.contains(word.text))
                beside << word.text;
        }
        // Comparing whole lists also checks the order. A memo split over two pages would fail,
        // because its later lines are on another page than the row's code.
        EXPECT_EQ(beside, quatroLinhas) << "row " << id << " on page " << rows[i].page;
    }
}

// 150 lines of 8-point type need at least 1200 points, while the whole paper is about 842 high, so
// the memo cannot fit on one page. The short rows around it show that printing goes on correctly
// before and after.
TEST_F(ReportTest, AMemoTallerThanAPageContinuesOnTheNextPages) {
    QStringList lines;
    for (int i = 1; i <= 150; ++i)
        lines << QStringLiteral("linha%1").arg(i, 3, 10, QLatin1Char('0'));
    addRow(1, QStringLiteral("antes"));
    addRow(2, lines.join(u'\n'));
    addRow(3, QStringLiteral("depois"));
    const QString pdf = printed();
    EXPECT_GE(report.lastPageCount(), 3);

    QStringList seen;
    // Pages count from 1, so 0 means the first row was never found and the check below fails.
    int pageOfFirst = 0;
    for (const pdftext::Word& word : pdftext::words(pdf)) {
        if (word.text == QStringLiteral("antes"))
            pageOfFirst = word.page;
        if (!word.text.startsWith(QStringLiteral("linha")) && word.text != QStringLiteral("depois"))
            continue;
        seen << word.text;
        EXPECT_LE(word.yMax, footerTopPt() + 0.1) << word.text.toStdString();
        EXPECT_GE(word.yMin, headerBottomPt() - 0.1) << word.text.toStdString();
    }
    EXPECT_EQ(pageOfFirst, 1);
    // One comparison covers lines lost, repeated or swapped at a page break, and the last row
    // following the memo's end.
    EXPECT_EQ(seen, lines + QStringList{QStringLiteral("depois")}) << "every memo line once, in order";
}

// No rows are added, so each print is a single page and the title's words occur once. The left
// margin becomes 8.0 mm instead of the fixture's 6.35, so a margin that was ignored would shift
// the title by 1.65 mm and show up.
TEST_F(ReportTest, PaperOrientationMarginsAndAlignmentAreWhereTheyWereSetUp) {
    struct Case {
        QPageLayout::Orientation orientation;
        ReportAlignment alignment;
    };
    const Case cases[] = {{QPageLayout::Portrait, ReportAlignment::Left},
                          {QPageLayout::Portrait, ReportAlignment::Right},
                          {QPageLayout::Landscape, ReportAlignment::Center}};
    auto* title = report.elementAs<ReportLabel>(QStringLiteral("titulo"));
    ASSERT_NE(title, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.alignment));
        report.pageSetup().orientation = c.orientation;
        report.pageSetup().leftMm = 8.0;
        title->setAlignment(c.alignment);
        const QString pdf = printed();

        const std::vector<QSizeF> sizes = pdftext::pageSizes(pdf);
        ASSERT_EQ(sizes.size(), 1u);
        const QSizeF expected =
            c.orientation == QPageLayout::Portrait ? QSizeF(210.079, 296.863) : QSizeF(296.863, 210.079);
        // PDF pages are whole points: within half a point of the paper.
        EXPECT_NEAR(sizes[0].width() * MmPerPoint, expected.width(), 0.2);
        // Half a point is about 0.18 mm, hence the 0.2 for both sides.
        EXPECT_NEAR(sizes[0].height() * MmPerPoint, expected.height(), 0.2);

        // The title is read back as separate words, so its extent is the union of their boxes. If
        // none is found, top stays at 1e9 and the check on it fails.
        double left = 1e9, right = 0, top = 1e9;
        for (const pdftext::Word& word : pdftext::words(pdf)) {
            if (word.text == QStringLiteral("Relação") || word.text == QStringLiteral("de") ||
                word.text == QStringLiteral("Teste")) {
                left = std::min(left, word.xMin * MmPerPoint);
                right = std::max(right, word.xMax * MmPerPoint);
                top = std::min(top, word.yMin * MmPerPoint);
            }
        }
        // The box runs from 107.748 to 204.85 mm on the paper, with its middle at 156.299.
        const double boxLeft = 8.0 + 99.748, boxRight = boxLeft + 97.102;
        EXPECT_NEAR(top, 6.35 + 5.0, 1.0);
        // Only the edge or middle that the alignment fixes is checked, as the other side depends
        // on the width of the text in the font used.
        switch (c.alignment) {
        case ReportAlignment::Left:
            EXPECT_NEAR(left, boxLeft, 1.0);
            break;
        case ReportAlignment::Right:
            EXPECT_NEAR(right, boxRight, 1.0);
            break;
        case ReportAlignment::Center:
            EXPECT_NEAR((left + right) / 2, (boxLeft + boxRight) / 2, 1.0);
            break;
        }
        // The next round opens the query again in printed().
        query.close();
    }
}

TEST_F(ReportTest, AnEmptyDataSetStillPrintsOnePageWithHeaderAndFooter) {
    const QStringList pages = pdftext::layoutPages(printed());
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Relação de Teste")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Pag.:")));
}

// The counter is in the caption, so finding 2 after two prints shows that the handler ran once for
// each and before the header was drawn.
TEST_F(ReportTest, TheBeforePrintHandlerFillsLabelsBeforeEveryRun) {
    auto* title = report.elementAs<ReportLabel>(QStringLiteral("titulo"));
    int runs = 0;
    report.setBeforePrint([&] { title->setCaption(QStringLiteral("Execução %1").arg(++runs)); });
    printed();
    query.close();
    const QStringList pages = pdftext::layoutPages(printed());
    EXPECT_TRUE(pages.value(0).contains(QStringLiteral("Execução 2")));
}

TEST_F(ReportTest, DevicesThatCannotTakeTheReportSayWhyAndLoseNothing) {
    // A PDF that cannot be written: the operator's text names the file; an earlier file stays whole.
    query.open();
    const QString missingFolder = dir.filePath(QStringLiteral("nao-existe/relatorio.pdf"));
    try {
        report.printToPdf(missingFolder);
        ADD_FAILURE() << "no error for a folder that does not exist";
    } catch (const platform::Exception& error) {
        EXPECT_NE(std::string(error.what()).find("Não foi possível gravar o arquivo"), std::string::npos);
    }
    const QString earlier = dir.filePath(QStringLiteral("anterior.pdf"));
    report.printToPdf(earlier);
    // Taken before the failing print to the same path. The later check makes a new QFileInfo,
    // because one object may keep the size it first read.
    const qint64 size = QFileInfo(earlier).size();
    report.setDataSource(nullptr);
    // 296.863 - 6.35 - 280 leaves about 10.5 mm for bands that need 20 + 5.
    report.pageSetup().bottomMm = 280.0; // header and footer leave no room
    EXPECT_THROW(report.printToPdf(earlier), platform::Exception);
    EXPECT_EQ(QFileInfo(earlier).size(), size);

    // No printer on this machine: a clear message instead of a dialog that can print nowhere.
    if (Report::hasPrinter())
        GTEST_SKIP() << "this machine has a printer";
    // The PDF checks have already run, so the skip drops only this part. The impossible margins
    // are still set, so the missing printer has to be reported ahead of the layout error.
    report.setDeviceType(Report::Device::Printer);
    try {
        report.print();
        ADD_FAILURE() << "printing without a printer reported nothing";
    } catch (const platform::Exception& error) {
        EXPECT_NE(std::string(error.what()).find("Nenhuma impressora"), std::string::npos);
    }
}

} // namespace
