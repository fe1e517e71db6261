/*
 * Lists the recorded accounting inconsistencies and puts the same rows on paper, on screen or in a
 * PDF file. One query feeds one data source, which both the read-only grid and the report use. The
 * constructor builds the components, opens the query and then lets the creation handler fix the
 * company and period texts; these reach the report's header labels just before printing. The three
 * output buttons share a single report object, so each sets the output device before it calls
 * print.
 */
#include "errors/U_ProcessarContabilizacaoInconsistencia.h"

#include "data/U_Datamodule_Library.h"
#include "platform/controls/Glyphs.h"
#include "platform/controls/SpeedButton.h"
#include "platform/controls/ToolBar.h"
#include "platform/core/FormatSettings.h"
#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridTableView.h"
#include "platform/report/Report.h"

#include <QFileDialog>
#include <QFontMetrics>
#include <QStandardPaths>

#include <algorithm>

// Set by the error handler to the screen it has just created; it returns to null by itself once
// that screen is deleted.
QPointer<TF_ProcessarContabilizacaoInconsistencia> F_ProcessarContabilizacaoInconsistencia;

using platform::report::ReportAlignment;
using platform::report::ReportDBMemo;
using platform::report::ReportDBText;
using platform::report::ReportFont;
using platform::report::ReportLabel;
using platform::report::ReportLine;
using platform::report::ReportSystemVariable;

namespace {

ReportFont arial(double size, bool bold = false, bool italic = false) {
    ReportFont font;
    font.family = QStringLiteral("Arial");
    font.pointSize = size;
    font.bold = bold;
    font.italic = italic;
    return font;
}

// The height a one-line text of this size takes on the page, in millimetres.
double lineHeightMm(double pointSize) {
    // A point is 1/72 inch and an inch is 25.4 mm; the factor 1.15 adds room between lines. Size 8
    // gives 3.25 mm, size 9 gives 3.65 mm and size 14 gives 5.68 mm.
    return pointSize * 25.4 / 72.0 * 1.15;
}

// The inconsistencies carry the time of day they were noted, and a date with its time does not fit
// the date column's design width in any font a desktop has: the column takes the width the whole
// value needs (its text, the cell's margins and its rule) and the description gives it up.
int larguraDataHora(const QWidget& grid) {
    // Day, month, hour, minute and second all have two digits here, so the sample is long enough
    // even for a format that drops leading zeros. It goes through the same settings object that
    // formats the dates of this screen.
    const QString amostra =
        platform::FormatSettings::dateTimeToStr(QDateTime(QDate(2000, 12, 28), QTime(23, 59, 58)));
    return QFontMetrics(grid.font()).horizontalAdvance(amostra) + 8;
}

} // namespace

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* parent)
    : TF_Single_Form5(parent) {
    // Has to run before createComponents, which loads the query's SQL from a resource path.
    Q_INIT_RESOURCE(orvan_errors_sql);
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setWindowTitle(QStringLiteral("Inconsistências Contábeis"));
    // The base constructor has already set a name, window flags and size of its own. These calls
    // replace them, and the flags add the maximize button that the base leaves out.
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    resize(885, 560);
    createComponents();
    // The query is stored active: it opens with the screen, before the creation handler.
    Q_Inconsistencia->open();
    created();
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() = default;

void TF_ProcessarContabilizacaoInconsistencia::createComponents() {
    // Builds the query and data source first, because the grid columns and the report are both
    // attached to that data source further down.
    Q_Inconsistencia = new platform::data::Query(this);
    Q_Inconsistencia->setObjectName(QStringLiteral("Q_Inconsistencia"));
    Q_Inconsistencia->setDatabaseName(QStringLiteral("Data_Base"));
    Q_Inconsistencia->loadSql(QStringLiteral(":/errors/sql/Q_Inconsistencia.sql"));
    DS_Inconsistencia = new platform::data::DataSource(this);
    DS_Inconsistencia->setObjectName(QStringLiteral("DS_Inconsistencia"));
    DS_Inconsistencia->setDataSet(Q_Inconsistencia);

    // The base constructor has already put B_Sair on the bar, and addToolButton appends, so the
    // separator stands between B_Sair and the buttons added below.
    ToolBar1->addSeparator(8, true, QStringLiteral("ToolButton1"));
    B_Imprime = addToolButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                              QStringLiteral("Imprimir o relatório"), [this] { B_ImprimeClick(); });
    B_Imprime->setGlyph(platform::controls::Glyph::Print);
    // The 72 is a minimum: addToolButton widens the button when its caption plus 10 pixels needs
    // more.
    B_Visualizar = addToolButton(
        QStringLiteral("B_Visualizar"), QStringLiteral("&Visualizar"),
        QStringLiteral("Visualizar o relatório na tela"), [this] { B_VisualizarClick(); }, 72);
    B_Visualizar->setGlyph(platform::controls::Glyph::Search);
    B_PDF = addToolButton(QStringLiteral("B_PDF"), QStringLiteral("&PDF"),
                          QStringLiteral("Gravar o relatório em um arquivo PDF"), [this] { B_PDFClick(); });
    B_PDF->setGlyph(platform::controls::Glyph::Table);

    cxGrid1 = new platform::grid::Grid(this, QStringLiteral("cxGrid1"));
    cxGrid1DBTableView1 = cxGrid1->addTableView(QStringLiteral("cxGrid1DBTableView1"));
    createGridColumns();
    alignedLayout()->addAligned(cxGrid1, platform::controls::Align::Client);

    createReport();
}

void TF_ProcessarContabilizacaoInconsistencia::createGridColumns() {
    auto* view = cxGrid1DBTableView1;
    view->setDataSource(DS_Inconsistencia);
    view->setEditingAllowed(false);
    view->setGroupByBoxVisible(false);
    view->setColumnAutoWidth(true);
    view->setFooterVisible(true);

    struct Coluna {
        const char* field;
        const char* caption;
        int width; // 0: the rest of the grid's width
    };
    // Field names are plain ASCII, but captions such as "Espécie" hold accented letters; that is
    // why the loop reads captions as UTF-8.
    static const Coluna columns[] = {
        {"CODIGO_EMPRESA", "Empresa", 76},
        {"DATA", "Data", 74},
        {"CHAVE", "Chave", 69},
        {"ESPECIE", "Espécie", 126},
        {"DOCUMENTO", "Documento", 146},
        {"DESCRICAO", "Descrição", 0},
    };
    for (const Coluna& coluna : columns) {
        auto* column =
            view->createColumn(QString::fromLatin1(coluna.field), QString::fromUtf8(coluna.caption));
        column->setEditable(false);
        column->setHeaderAlignment(Qt::AlignCenter);
        if (coluna.width > 0) {
            // Only DATA gets a measured width. If the sample needs 120 pixels, the function
            // returns 128 and the larger of 74 and 128 is used; the other columns compare with 0
            // and keep their table width. The same value becomes the minimum, so automatic sizing
            // has a floor for these columns.
            const int width =
                std::max(coluna.width, qstrcmp(coluna.field, "DATA") == 0 ? larguraDataHora(*view) : 0);
            column->setWidth(width);
            column->setMinWidth(width);
        } else {
            // Comes to 370, from the form's initial width of 885 less the table's widths and 24.
            // The numbers repeat the resize call and the table above, so a change there belongs
            // here too. No minimum is set, which leaves this column free to give up space to a
            // wider date.
            column->setWidth(885 - 76 - 74 - 69 - 126 - 146 - 24);
        }
    }
    // Has to follow the loop, since front() needs at least one column to exist.
    view->addFooterCount(view->columns().front(), QStringLiteral("Total:,0"));
}

void TF_ProcessarContabilizacaoInconsistencia::createReport() {
    // The two labels are found by name, so the strings below must match those in criaRelatorio.
    // The pointers are kept for RelatorioBeforePrint, which fills them in at each print.
    Relatorio = criaRelatorio(this, DS_Inconsistencia);
    pplbEmpresa = Relatorio->elementAs<ReportLabel>(QStringLiteral("pplbEmpresa"));
    pplbPeriodo = Relatorio->elementAs<ReportLabel>(QStringLiteral("pplbPeriodo"));
    Relatorio->setBeforePrint([this] { RelatorioBeforePrint(); });
}

// Static, and it works only from its arguments, so the layout can be built without opening this
// screen. The data source must supply CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO and
// DESCRICAO_ERRO; the last one differs from the grid, which shows DESCRICAO.
platform::report::Report*
TF_ProcessarContabilizacaoInconsistencia::criaRelatorio(QObject* owner,
                                                        platform::data::DataSource* pipeline) {
    auto* relatorio = new platform::report::Report(owner, QStringLiteral("Relatorio"));
    // Held by reference, as the bands are below, so the values reach the report itself and not a
    // copy.
    auto& setup = relatorio->pageSetup();
    setup.paperMm = QSizeF(210.079, 296.863);
    setup.orientation = QPageLayout::Portrait;
    setup.topMm = 6.35;
    setup.leftMm = 6.35;
    setup.rightMm = 6.35;
    setup.bottomMm = 19.05;
    relatorio->setDataSource(pipeline); // the pipeline Q_Relatorio
    // Just the starting value: the button handlers choose their own device before printing.
    relatorio->setDeviceType(platform::report::Report::Device::Screen);

    // Takes top before left, while the band's add call takes left before top. A call such as 20.6,
    // 15.610 therefore means 20.6 mm down and 15.610 mm across. The height comes from the font
    // size.
    auto label = [](platform::report::ReportBand& band, const char* name, const QString& caption, double top,
                    double left, double width, const ReportFont& font,
                    ReportAlignment alignment = ReportAlignment::Left) {
        auto* element = band.add<ReportLabel>(QString::fromLatin1(name), caption, left, top, width,
                                              lineHeightMm(font.pointSize));
        element->setFont(font);
        element->setAlignment(alignment);
        return element;
    };
    // Takes top before left as well, and swaps them for the band's add call.
    auto line = [](platform::report::ReportBand& band, const char* name, double top, double left,
                   double width) {
        band.add<ReportLine>(QString::fromLatin1(name), left, top, width, 0.75);
    };

    auto& header = relatorio->header();
    header.setHeightMm(38.1);
    label(header, "ppLabel1", QStringLiteral("Relação Inconsistências Contabilização"), 11.4, 99.748, 97.102,
          arial(14, true), ReportAlignment::Right);
    line(header, "ppLine1", 18.3, 0.265, 202.142);
    // This caption and "Período:" have different widths but both end at 14.817 mm (0.794 + 14.023
    // and 2.117 + 12.700), so the two values line up at 15.610.
    label(header, "ppLabel2", QStringLiteral("Empresa:"), 20.6, 0.794, 14.023, arial(9, false, true));
    label(header, "pplbEmpresa", QStringLiteral("-"), 20.6, 15.610, 113.242, arial(9, false, true));
    label(header, "ppLabel3", QStringLiteral("Período:"), 25.4, 2.117, 12.700, arial(9, false, true));
    label(header, "pplbPeriodo", QStringLiteral("-"), 25.4, 15.610, 67.733, arial(9, false, true));
    line(header, "ppLine2", 32.8, 0, 202.142);
    line(header, "ppLine3", 37.3, 0, 202.142);
    struct Titulo {
        const char* name;
        const char* caption;
        double left;
        double width;
    };
    // The headings sit between the rules at 32.8 and 37.3: at 8 pt they run from 33.3 to about
    // 36.5. "Chave" starts at 40.217 although its field starts at 30.956, because the field is
    // right-aligned and its text ends near 48.4.
    static const Titulo titulos[] = {
        {"ppLabel4", "Empresa", 0.794, 12.0},    {"ppLabel5", "Data", 13.229, 16.0},
        {"ppLabel6", "Chave", 40.217, 9.0},      {"ppLabel7", "Espécie", 49.477, 36.0},
        {"ppLabel8", "Documento", 86.519, 21.0}, {"ppLabel9", "Descrição", 107.950, 85.0},
    };
    for (const Titulo& titulo : titulos)
        label(header, titulo.name, QString::fromUtf8(titulo.caption), 33.3, titulo.left, titulo.width,
              arial(8));

    auto& detail = relatorio->detail();
    // Room for one line at 8 pt: 0.265 plus 3.25 ends at about 3.5 mm.
    detail.setHeightMm(3.7);
    struct Campo {
        const char* name;
        const char* field;
        double left;
        double width;
        ReportAlignment alignment;
        bool wordWrap;
    };
    // A date with its time of day takes about 26 mm at 8 pt, and the column has 16.9 mm: one line
    // would need a 5 pt font. The time goes under the date instead, at the row's own 8 pt, and the row
    // grows by that line as it does for a long description.
    static const Campo campos[] = {
        {"ppDBText5", "CODIGO_EMPRESA", 0.529, 11.113, ReportAlignment::Right, false},
        {"ppDBText4", "DATA", 13.229, 16.933, ReportAlignment::Left, true},
        {"ppDBText8", "CHAVE", 30.956, 17.463, ReportAlignment::Right, false},
        {"ppDBText6", "ESPECIE", 49.213, 35.983, ReportAlignment::Left, false},
        {"ppDBText12", "DOCUMENTO", 86.519, 20.638, ReportAlignment::Left, false},
    };
    for (const Campo& campo : campos) {
        auto* text =
            detail.add<ReportDBText>(QString::fromLatin1(campo.name), QString::fromLatin1(campo.field),
                                     campo.left, 0.265, campo.width, lineHeightMm(8));
        text->setFont(arial(8));
        text->setAlignment(campo.alignment);
        text->setWordWrap(campo.wordWrap);
    }
    auto* memo = detail.add<ReportDBMemo>(QStringLiteral("ppDBMemo1"), QStringLiteral("DESCRICAO_ERRO"),
                                          107.950, 0.265, 85.461, lineHeightMm(8));
    memo->setFont(arial(8));

    auto& footer = relatorio->footer();
    // The 9 pt texts start at 1.0 and take 3.65, so they end at 4.65 mm, inside the band.
    footer.setHeightMm(5.0);
    line(footer, "ppLine6", 0, 0, 202.142);
    label(footer, "ppLabel28", QStringLiteral("Orvan - Gestão de Frigoríficos"), 1.0, 0, 52.652, arial(9));
    label(footer, "ppLabel29", QStringLiteral("Emissão:"), 1.0, 138.377, 14.023, arial(9));
    footer
        .add<ReportSystemVariable>(QStringLiteral("ppSystemVariable5"), ReportSystemVariable::Kind::PrintDate,
                                   153.723, 1.0, 16.404, lineHeightMm(9))
        ->setFont(arial(9));
    label(footer, "ppLabel30", QStringLiteral("Pag.:"), 1.0, 178.859, 7.408, arial(9));
    auto* pagina = footer.add<ReportSystemVariable>(QStringLiteral("ppSystemVariable6"),
                                                    ReportSystemVariable::Kind::PageNumber, 194.998, 1.0,
                                                    1.852, lineHeightMm(9));
    pagina->setFont(arial(9));
    pagina->setAlignment(ReportAlignment::Right);
    return relatorio;
}

// Differs only by the case of one letter from the private FormCreate it calls. The base step comes
// first and processes pending events before the header texts are read.
void TF_ProcessarContabilizacaoInconsistencia::formCreate() {
    TF_Single_Form5::formCreate();
    FormCreate();
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate() {
    // Read once, when the screen is created, so later prints from the same screen carry the same
    // company and period.
    sEmpresaContabil = NomeEmpresa(EmpresaAtual().toDouble());
    // Both ends of the period are today's server date, each read on its own.
    sPeriodoContabil = platform::FormatSettings::dateToStr(DataHoraServidor().date()) +
                       QStringLiteral(" a ") + platform::FormatSettings::dateToStr(DataHoraServidor().date());
}

void TF_ProcessarContabilizacaoInconsistencia::formShow() {
    TF_Single_Form5::formShow();
}

// Runs through the callback set in createReport and replaces the "-" placeholders. It reads the
// two strings at print time, so a change made to them after creation still reaches the next print.
void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint() {
    pplbEmpresa->setCaption(sEmpresaContabil);
    pplbPeriodo->setCaption(sPeriodoContabil);
}

// The device is set on each click because the report keeps the last one chosen: after a PDF export
// it would still be set to a file.
void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick() {
    Relatorio->setDeviceType(platform::report::Report::Device::Printer);
    Relatorio->print(this);
}

void TF_ProcessarContabilizacaoInconsistencia::B_VisualizarClick() {
    Relatorio->setDeviceType(platform::report::Report::Device::Screen);
    Relatorio->print(this);
}

void TF_ProcessarContabilizacaoInconsistencia::B_PDFClick() {
    // Qt's own dialog, so that it looks the same everywhere and can be answered by the tests.
    QFileDialog dialog(this, QStringLiteral("Gravar o relatório em PDF"));
    dialog.setObjectName(QStringLiteral("SalvarPDF"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("Arquivos PDF (*.pdf)"));
    // Added when the operator types a name without an extension: "lista" becomes "lista.pdf".
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    dialog.selectFile(QStringLiteral("InconsistenciasContabeis.pdf"));
    // Cancelling returns before the report is touched, so its device and file name stay as they
    // were.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    Relatorio->setDeviceType(platform::report::Report::Device::PdfFile);
    // Both the device and the file name have to be in place before print is called.
    Relatorio->setPdfFileName(dialog.selectedFiles().constFirst());
    Relatorio->print(this);
}
