/*
 * Runs one complete working screen modally, as an operator would: ticking lines, typing prices,
 * pressing a tool button and leaving with Esc. Edits made in the banded grid travel through the
 * data source into the query, and liberar() reads the ticks back from that query. The script is
 * registered before showModal, which blocks; the released lines and the prices are checked once it
 * has returned.
 */
#include "ScreenTestSupport.h"

#include "framework/C_Form5.h"
#include "platform/controls/Screenshot.h"
#include "platform/controls/SpeedButton.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridBand.h"
#include "platform/grid/GridBandedTableView.h"
#include "platform/grid/GridColumn.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>

using platform::controls::Align;
using platform::controls::Glyph;
using platform::grid::ColumnEditor;
using platform::grid::GridColumn;
using platform::ui::ModalResult;

namespace {

// A working screen built the way the release screens build theirs: two buttons after B_Sair and a
// banded grid, grouped by lot and weight type and editable, over a query of price lines.
class PriceLinesScreen : public TF_Single_Form5 {
public:
    PriceLinesScreen() {
        setObjectName(QStringLiteral("F_PrecoLote"));
        setWindowTitle(QStringLiteral("Preços do Lote"));
        resize(760, 360);
        btnLiberar =
            addToolButton(QStringLiteral("btnLiberar"), QStringLiteral("&Liberar"),
                          QStringLiteral("Liberar preços para os itens selecionados"), [this] { liberar(); });
        btnLiberar->setGlyph(Glyph::Release);
        btnExcluirLiberacao = addToolButton(
            QStringLiteral("btnExcluirLiberacao"), QStringLiteral("&Excluir Liberação"),
            QStringLiteral("Exclui liberação de preços"), [] {}, 110);
        btnExcluirLiberacao->setGlyph(Glyph::RemoveRelease);

        query.setObjectName(QStringLiteral("Q_LoteAbatePreco"));
        query.setDatabaseName(QStringLiteral("Data_Base"));
        // The order by ID matters to the test: with IDs 1 to 4, the line with ID n is record n -
        // 1.
        query.setSql({QStringLiteral("SELECT * FROM LINHA ORDER BY ID")});
        // The query feeds the source and the source feeds the view. Nothing is opened yet;
        // formShow does that.
        source.setDataSet(&query);
        alignedLayout()->addAligned(grdPrecoLote, Align::Client);
        view = grdPrecoLote->addBandedTableView(QStringLiteral("grdPrecoLoteDBBandedTableView1"));
        view->setDataSource(&source);
        view->setGroupByBoxVisible(false);
        view->setGoToNextCellOnTab(true);
        // The test relies on this: Return in the price cell must lead to the next column,
        // JUSTIFICATIVA.
        view->setGoToNextCellOnEnter(true);
        platform::grid::GridStyleSheet look;
        look.contentEven.color = QColor(Qt::white);
        look.contentOdd.color = QColor(241, 240, 237);
        look.selection.color = QColor(10, 36, 106);
        look.selection.textColor = QColor(Qt::white);
        look.header.color = QColor(222, 222, 188);
        look.font = QFont(QStringLiteral("MS Sans Serif"), 9);
        view->setStyles(look);
        // The bands are added before the columns, which refer to them by position: 0 for the
        // first, 1 for the second.
        view->addBand(QStringLiteral("Pesagem"))
            ->setHeaderStyle({QColor(10, 36, 106), QColor(Qt::white), {}});
        view->addBand(QStringLiteral("Liberação"));
        // The group index sets the nesting: lots outside, weight types inside each lot.
        column(QStringLiteral("NUMERO_LOTE"), QStringLiteral("Lote"), 0)->setGroupIndex(0);
        column(QStringLiteral("TIPO_PESO"), QStringLiteral("Peso"), 0)->setGroupIndex(1);
        // A ticked box stores 1 and a cleared one 0; liberar() looks for the 1.
        column(QStringLiteral("SELECIONADO"), QString(""), 0)->setEditor(ColumnEditor::checkBox(1, 0));
        column(QStringLiteral("ESPECIE"), QStringLiteral("Espécie"), 0)->setEditable(false);
        column(QStringLiteral("PESO"), QStringLiteral("Peso Bruto"), 0)->setEditable(false);
        GridColumn* price = column(QStringLiteral("PRECO_LIBERADO"), QStringLiteral("Unit. Liberado"), 1);
        price->setEditor(ColumnEditor::currency(QStringLiteral("##,###,##0.00"), 2));
        price->setContentStyle({QColor(255, 255, 151), {}, {}});
        column(QStringLiteral("JUSTIFICATIVA"), QStringLiteral("Justificativa"), 1)
            ->setEditor(ColumnEditor::memo(QSize(200, 140)));
        created();
    }

    // Needs view to be set and the bands to exist, so the constructor calls it only after both.
    GridColumn* column(const QString& field, const QString& caption, int band) {
        GridColumn* created = view->createColumn(field, caption);
        created->setBandIndex(band);
        created->setHeaderAlignment(Qt::AlignCenter);
        created->setWidth(110);
        return created;
    }

    void formShow() override {
        TF_Single_Form5::formShow();
        // Closing before opening makes each showing read the lines from the table again.
        query.close();
        query.open();
    }

    // The release commands walk the lines in display order and pick the ticked ones.
    void liberar() {
        // Emptied first, so a second click does not list the same lines twice.
        released.clear();
        auto& controller = view->dataController();
        // Expanded before the rows are counted, so that lines inside collapsed groups are walked
        // too.
        controller.expandAll();
        for (int row = 0; row < controller.rowCount(); ++row) {
            // A group row is only a heading and has no line of its own to read.
            if (controller.isGroupRow(row))
                continue;
            // Focusing the row makes its line the query's current record, which is the one
            // fieldByName reads. The focus is left on the last line visited.
            controller.setFocusedRow(row);
            if (query.fieldByName(QStringLiteral("SELECIONADO")).asInteger() == 1)
                released << query.fieldByName(QStringLiteral("ID")).asInteger();
        }
    }

    platform::data::Query query;
    // Declared after query and so destroyed before it, since it holds the query's address.
    platform::data::DataSource source;
    platform::controls::SpeedButton* btnLiberar;
    platform::controls::SpeedButton* btnExcluirLiberacao;
    platform::grid::Grid* grdPrecoLote = new platform::grid::Grid(this, QStringLiteral("grdPrecoLote"));
    platform::grid::GridBandedTableView* view;
    QList<int> released;
};

TEST(DerivedScreenTest, DrivenByMouseAndKeysAndClosedByEsc) {
    screentest::ScratchDatabase db;
    db.exec("CREATE TABLE LINHA (ID NUMBER, NUMERO_LOTE NUMBER, TIPO_PESO VARCHAR2(5), SELECIONADO NUMBER,"
            " ESPECIE VARCHAR2(20), PESO NUMBER, PRECO_LIBERADO NUMBER, JUSTIFICATIVA VARCHAR2(200));"
            "INSERT INTO LINHA VALUES (1, 20, 'Vivo', 0, 'Boi', 512.5, NULL, NULL);"
            "INSERT INTO LINHA VALUES (2, 10, 'Vivo', 0, 'Vaca', 431, NULL, NULL);"
            "INSERT INTO LINHA VALUES (3, 20, 'Morto', 0, 'Boi', 298.25, 19.9, 'liberado antes');"
            "INSERT INTO LINHA VALUES (4, 10, 'Morto', 0, 'Novilha', 276, NULL, NULL);");
    PriceLinesScreen screen;
    auto cellOf = [&](int lineId, const QString& field) {
        const int row = screen.view->dataController().rowOfRecord(lineId - 1);
        return screen.view->cellRect(row, screen.view->columnByFieldName(field));
    };
    bool closedByEsc = false;
    screentest::whenModal([&](QWidget* modal) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(modal));
        // The cell rectangles are used as viewport coordinates, so the clicks go to the viewport
        // and not to the view.
        QWidget* data = screen.view->viewport();
        QTest::mouseClick(data, Qt::LeftButton, Qt::NoModifier, cellOf(4, "SELECIONADO").center());
        QTest::mouseClick(data, Qt::LeftButton, Qt::NoModifier, cellOf(1, "SELECIONADO").center());
        QTest::mouseClick(data, Qt::LeftButton, Qt::NoModifier, cellOf(2, "PRECO_LIBERADO").center());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("12,5"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // posts, and on to the next cell
        EXPECT_EQ(screen.view->focusedColumn()->fieldName(), QStringLiteral("JUSTIFICATIVA"));

        QTest::mouseClick(data, Qt::LeftButton, Qt::NoModifier, cellOf(1, "PRECO_LIBERADO").center());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("99"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); // the editor claims Esc
        EXPECT_TRUE(screen.isVisible());

        QTest::mouseClick(screen.btnLiberar, Qt::LeftButton);
        if (!screentest::screenshotDir().isEmpty())
            platform::controls::renderToPng(&screen,
                                            QDir(screentest::screenshotDir()).filePath("derived-screen.png"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); // now Esc leaves the screen
        // Noted before the fallback below, which would close the screen as well and hide the
        // difference.
        closedByEsc = !screen.isVisible();
        if (screen.isVisible())
            screen.setModalResult(ModalResult::Abort);
    });
    EXPECT_EQ(screen.showModal(), ModalResult::Cancel);
    EXPECT_TRUE(closedByEsc);
    // Record order would have given 1, 4.
    EXPECT_EQ(screen.released, (QList<int>{4, 1})) << "ticked lines in display order: lot 10 before lot 20";
    EXPECT_DOUBLE_EQ(screen.query.valueAt(1, screen.query.fieldByName("PRECO_LIBERADO").index()).toDouble(),
                     12.5);
    EXPECT_TRUE(screen.query.valueAt(0, screen.query.fieldByName("PRECO_LIBERADO").index()).isNull());
}

} // namespace
