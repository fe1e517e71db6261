/*
 * Sets up the table, the query and the grouped view that the grid tests start from, anew for each
 * test, as gtest constructs a fixture per test. The constructor fills a scratch database, opens
 * the query on it, gives the view the query's data source and then adds bands, columns and
 * editors. Tests speak of a line by its ID, and the helpers turn that into a query record or a
 * display row. They rely on the IDs running from 1 to 6 without a gap in the query's order, so a
 * new line must keep to that.
 */
#pragma once

#include "ScreenTestSupport.h"

#include "platform/grid/Grid.h"
#include "platform/grid/GridBand.h"
#include "platform/grid/GridBandedTableView.h"
#include "platform/grid/GridColumn.h"

#include <gtest/gtest.h>

// Six price lines of two lots, each lot with dead- and live-weight lines, in a banded view grouped by
// lot and then by weight type. The query lists them by ID, so the display order differs from it.
class GridFixture : public testing::Test {
protected:
    GridFixture() {
        db.exec(
            "CREATE TABLE LINHA (ID NUMBER, NUMERO_LOTE NUMBER, TIPO_PESO VARCHAR2(5), SELECIONADO NUMBER,"
            " PRECO NUMBER, JUSTIFICATIVA VARCHAR2(200), DATA_LIBERACAO DATE, SITUACAO VARCHAR2(1));"
            "INSERT INTO LINHA VALUES (1, 20, 'Vivo', 0, 10.5, NULL, NULL, 'A');"
            "INSERT INTO LINHA VALUES (2, 10, 'Vivo', 0, 11, NULL, NULL, 'L');"
            "INSERT INTO LINHA VALUES (3, 20, 'Morto', 0, 12, NULL, NULL, 'A');"
            "INSERT INTO LINHA VALUES (4, 10, 'Morto', 0, 13, 'antiga', '2024-03-01 00:00:00', 'L');"
            "INSERT INTO LINHA VALUES (5, 10, 'Vivo', 0, 14, NULL, NULL, 'A');"
            "INSERT INTO LINHA VALUES (6, 20, 'Morto', 0, 15, NULL, NULL, 'L');");
        query = &db.openQuery(QStringLiteral("Q_Linha"), QStringLiteral("SELECT * FROM LINHA ORDER BY ID"));
        // Set once the query is there, so scrolledTo holds the moves from here on, including any
        // made while the view is being wired up.
        query->setAfterScroll([this](platform::data::Query& q) { scrolledTo.push_back(q.recNo()); });

        view = grid.addBandedTableView(QStringLiteral("grdLinhaView"));
        view->setDataSource(&db.sourceOf(*query));
        view->setGroupByBoxVisible(false);
        view->setGoToNextCellOnTab(true);
        view->setGoToNextCellOnEnter(true);
        view->addBand(QStringLiteral("Pesagem"));
        view->addBand(QStringLiteral("Liberação"));
        lote = view->createColumn(QStringLiteral("NUMERO_LOTE"), QStringLiteral("Lote"));
        // Index 0 is the outer grouping and 1, given to the weight type below, the one inside it.
        lote->setGroupIndex(0);
        peso = view->createColumn(QStringLiteral("TIPO_PESO"), QStringLiteral("Peso"));
        peso->setGroupIndex(1);
        selecionado = view->createColumn(QStringLiteral("SELECIONADO"), QString(""));
        // Ticked stores 1 and unticked 0, the value that every line starts with.
        selecionado->setEditor(platform::grid::ColumnEditor::checkBox(1, 0));
        id = view->createColumn(QStringLiteral("ID"), QStringLiteral("Linha"));
        id->setEditable(false);
        preco = view->createColumn(QStringLiteral("PRECO"), QStringLiteral("Unit. Liberado"));
        preco->setEditor(platform::grid::ColumnEditor::currency(QStringLiteral("##,###,##0.00"), 2));
        // Columns given no band index stay in the first band; hiding the second leaves the check
        // box and the ID.
        preco->setBandIndex(1);
        justificativa = view->createColumn(QStringLiteral("JUSTIFICATIVA"), QStringLiteral("Justificativa"));
        justificativa->setEditor(platform::grid::ColumnEditor::memo(QSize(200, 140)));
        justificativa->setBandIndex(1);
        data = view->createColumn(QStringLiteral("DATA_LIBERACAO"), QStringLiteral("Data"));
        data->setEditor(platform::grid::ColumnEditor::date());
        data->setBandIndex(1);
        grid.resize(640, 320);
    }

    // The display rows as "G<level>:<ID>" for group rows (the line they stand for) and "D:<ID>".
    QStringList describeRows() const {
        const auto& controller = view->dataController();
        QStringList rows;
        for (int row = 0; row < controller.rowCount(); ++row) {
            const int lineId =
                query->valueAt(controller.recordOf(row), query->fieldByName(QStringLiteral("ID")).index())
                    .toInt();
            rows << (controller.isGroupRow(row)
                         ? QStringLiteral("G%1:%2").arg(controller.groupLevel(row)).arg(lineId)
                         : QStringLiteral("D:%1").arg(lineId));
        }
        return rows;
    }

    int rowOfLine(int lineId) const { return view->dataController().rowOfRecord(lineId - 1); }
    // Reads the record by its index, whichever one the query is on.
    QVariant valueOf(int lineId, const char* field) const {
        return query->valueAt(lineId - 1, query->fieldByName(QString::fromLatin1(field)).index());
    }

    // Declared before the grid and so destroyed after it: the view's data source belongs to this
    // database.
    screentest::ScratchDatabase db;
    platform::data::Query* query = nullptr;
    std::vector<int> scrolledTo;
    platform::grid::Grid grid;
    // The view and its columns are obtained through the grid and not deleted here.
    platform::grid::GridBandedTableView* view = nullptr;
    platform::grid::GridColumn* lote = nullptr;
    platform::grid::GridColumn* peso = nullptr;
    platform::grid::GridColumn* selecionado = nullptr;
    platform::grid::GridColumn* id = nullptr;
    platform::grid::GridColumn* preco = nullptr;
    platform::grid::GridColumn* justificativa = nullptr;
    platform::grid::GridColumn* data = nullptr;
};
