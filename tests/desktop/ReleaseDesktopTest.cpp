// The release screens on a real X desktop with a window manager, driven through the plug-in's entries
// with the real pointer and keyboard: what the operator ticked, typed and chose survives minimize and
// restore, maximize and back, and a trip to another virtual desktop; each screen's show handler runs
// once per showing; the modal detail and its message boxes stay above the list; Esc and Enter act
// on the real windows.

#include "Desktop.h"
#include "Plugin.h"
#include "SuiteFixture.h"

#include "platform/data/Query.h"
#include "platform/grid/GridTableView.h"

#include <engine/Connection.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDateEdit>
#include <QDateTime>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QWindow>

#include <functional>
#include <string>

namespace {

using platform::data::Query;
using platform::grid::GridColumn;
using platform::grid::GridTableView;

const QString ListName = QStringLiteral("F_LiberacaoCotaOC");
const QString DetailName = QStringLiteral("F_LiberacaoCotaOCDetalhe");
const QString ConfirmaLiberacao =
    QStringLiteral("Confirma a liberação de preços para os itens selecionados?");
const QString Selecione = QStringLiteral("É Necessário selecionar um registro!");

template <typename T = QWidget> T* child(QObject* parent, const char* name) {
    auto* found = parent->findChild<QObject*>(QString::fromLatin1(name));
    if (found == nullptr)
        throw std::runtime_error(std::string("no object named ") + name);
    return static_cast<T*>(found);
}

// The screen's handler is not reachable from outside the plug-in; the query it opens on every run is.
// The query is hooked at the screen's show event, before the handler runs for the first time.
class ShowHandlerRuns : public QObject {
public:
    ShowHandlerRuns(QString screen, const char* query)
        : m_screen(std::move(screen))
        , m_query(QString::fromLatin1(query)) {
        qApp->installEventFilter(this);
    }

    int runs() const { return m_runs; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->objectName() == m_screen &&
            !m_hooked.contains(watched)) {
            m_hooked.insert(watched);
            Query* query = child<Query>(watched, m_query.toLatin1().constData());
            connect(query, &Query::activeChanged, this, [this, query] { m_runs += query->isActive(); });
        }
        return false;
    }

private:
    QString m_screen;
    QString m_query;
    QSet<QObject*> m_hooked;
    int m_runs = 0;
};

// A condition that holds once the time has passed since it was first asked: for the window manager
// and the application to finish what leaves nothing to see in the application.
std::function<bool()> after(int ms) {
    return [ms, since = qint64(-1)]() mutable {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (since < 0)
            since = now;
        return now - since >= ms;
    };
}

QWidget* modal(const QString& name) {
    QWidget* window = QApplication::activeModalWidget();
    return window != nullptr && window->objectName() == name && window->isVisible() ? window : nullptr;
}

QMessageBox* messageBox(const QString& text) {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    return box != nullptr && box->isVisible() && box->isActiveWindow() && box->text() == text ? box : nullptr;
}

bool minimized(const QWidget* window) {
    return window->windowState().testFlag(Qt::WindowMinimized);
}

bool exposed(const QWidget* window) {
    return window->windowHandle() != nullptr && window->windowHandle()->isExposed();
}

bool maximized(const QWidget* window) {
    return window->windowState().testFlag(Qt::WindowMaximized);
}

// The lot grid of the detail and its lines, by their ids.
class LotGrid {
public:
    explicit LotGrid(QWidget* detail)
        : view(child<GridTableView>(detail, "grdPrecoLoteDBBandedTableView1"))
        , query(child<Query>(detail, "Q_LoteAbatePreco")) {}

    QVariant value(long long line, const char* field) const {
        const int record = recordOf(line);
        return record < 0 ? QVariant() : query->valueAt(record, fieldIndex(field));
    }
    int rowOf(long long line) const { return view->dataController().rowOfRecord(recordOf(line)); }
    GridColumn* column(const char* field) const {
        return view->columnByFieldName(QString::fromLatin1(field));
    }
    // The cell as the operator sees it: on the screen, in sight.
    void click(long long line, const char* field) const {
        const QRect cell = view->cellRect(rowOf(line), column(field));
        if (cell.isEmpty())
            throw std::runtime_error(
                std::string("the cell ") + field + " is out of sight: row " + std::to_string(rowOf(line)) +
                " of " + std::to_string(view->dataController().rowCount()) + ", viewport " +
                std::to_string(view->viewport()->width()) + "x" + std::to_string(view->viewport()->height()));
        desktop::click(view->viewport(), cell.center());
    }
    // The arrow keys that take the focus from one column to another on the same line.
    QStringList arrowsTo(const char* field) const {
        const QList<GridColumn*> shown = view->visibleColumns();
        const qsizetype steps = shown.indexOf(column(field)) - shown.indexOf(view->focusedColumn());
        QStringList keys;
        for (qsizetype i = 0; i < std::abs(steps); ++i)
            keys << QString::fromLatin1(steps > 0 ? "Right" : "Left");
        return keys;
    }

    GridTableView* view;
    Query* query;

private:
    int fieldIndex(const char* field) const { return query->fieldByName(QString::fromLatin1(field)).index(); }
    int recordOf(long long line) const {
        const int id = fieldIndex("ID_LOTE_ABATE_PRECO");
        for (int record = 0; record < query->recordCount(); ++record)
            if (query->valueAt(record, id).toLongLong() == line)
                return record;
        return -1;
    }
};

class ReleaseDesktopTest : public testing::Test {
protected:
    void SetUp() override {
        if (!desktop::available())
            GTEST_SKIP() << "no X display";
        rows.addReferenceData();
        plugin = &Plugin::load();
        host = engine::Connection::open(SuiteFixture::Alias, SuiteFixture::User, SuiteFixture::Password);
        engine::Params params;
        params.set("empresa", 1);
        host.execute("BEGIN ORVAN.PKG_ORVAN.SET_EMPRESA(:empresa); END;", params);
        plugin->DBSync(0, host.handle(), 0);
    }

    void TearDown() override {
        // Deleting a screen deletes the windows it owns: collect first, then delete what is left.
        QList<QPointer<QWidget>> screens;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->objectName() == ListName)
                screens << window;
        for (const QPointer<QWidget>& screen : screens)
            delete screen.data();
    }

    // An order of company 1 for today with one item and `lines` price lines of one lot.
    long long orderWithLines(int lines, std::vector<long long>& ids) {
        const long long id = rows.addOrder({});
        rows.addItem({.ordem = id, .situacao = "A"});
        const long long lote = rows.addLot({.ordem = id, .numeroLote = 1});
        for (int i = 0; i < lines; ++i)
            ids.push_back(rows.addPriceLine({.lote = lote, .valorUnitario = 320.0 + i}));
        return id;
    }

    // The list, shown without waiting, active on the desktop, with the order as its current row.
    QWidget* openList(long long order) {
        plugin->Ex_F_LiberacaoCotaOC(0, false);
        QWidget* list = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->objectName() == ListName && window->isVisible())
                list = window;
        if (list == nullptr || !QTest::qWaitForWindowActive(list))
            throw std::runtime_error("the list did not come up on the desktop");
        if (!child<Query>(list, "Q_Principal")
                 ->locate(QStringLiteral("ID_ORDEM_COMPRA_GADO"), static_cast<double>(order)))
            throw std::runtime_error("the order is not listed");
        return list;
    }

    // Company 1 releases per slaughter lot.
    SuiteFixture suite{{{.codigo = 1, .utilizaLiberacaoPreco = 1}}};
    suite_db::Fixture rows{suite.path()};
    Plugin* plugin = nullptr;
    engine::Connection host;
};

// The issue as the operator met it: ticks and a typed price on the maximized detail, then the window
// minimized and restored, unmaximized and maximized, sent to another desktop and fetched back.
TEST_F(ReleaseDesktopTest, TheDetailKeepsTheOperatorsWorkThroughWindowChanges) {
    std::vector<long long> lines;
    const long long order = orderWithLines(3, lines);
    ShowHandlerRuns detailRuns(DetailName, "Q_LoteAbatePreco");
    ShowHandlerRuns listRuns(ListName, "Q_Principal");
    QWidget* list = openList(order);
    QPointer<QWidget> detail;
    std::unique_ptr<LotGrid> grid;
    int focusedRow = -1;
    int currentRecord = -1;
    const auto expectWorkKept = [&](const char* after) {
        SCOPED_TRACE(after);
        EXPECT_EQ(grid->value(lines[0], "SELECIONADO").toInt(), 1);
        EXPECT_EQ(grid->value(lines[1], "SELECIONADO").toInt(), 0);
        EXPECT_EQ(grid->value(lines[2], "SELECIONADO").toInt(), 1);
        EXPECT_EQ(grid->value(lines[0], "PRECO_LIBERADO").toDouble(), 331.5);
        EXPECT_EQ(grid->view->focusedRow(), focusedRow) << "the grid's current line";
        EXPECT_EQ(grid->query->currentIndex(), currentRecord);
        EXPECT_EQ(detailRuns.runs(), 1) << "the detail's show handler ran again";
    };

    desktop::Script script;
    script.then("press Detalhe on the list", [&] { desktop::click(child(list, "btnDetalhe")); })
        .when(
            "the detail up, maximized by the window manager",
            [&] {
                detail = modal(DetailName);
                return detail && detail->isActiveWindow() && maximized(detail) &&
                       detail->width() > detail->screen()->availableGeometry().width() * 9 / 10;
            },
            [&] {
                grid = std::make_unique<LotGrid>(detail);
                grid->click(lines[0], "SELECIONADO");
            })
        .when(
            "the first line ticked", [&] { return grid->value(lines[0], "SELECIONADO").toInt() == 1; },
            [&] { desktop::keys(grid->arrowsTo("PRECO_LIBERADO")); })
        .when(
            "the price column focused",
            [&] { return grid->view->focusedColumn() == grid->column("PRECO_LIBERADO"); },
            [&] {
                desktop::type(QStringLiteral("331,5"));
                desktop::keys({QStringLiteral("Return")});
            })
        .when(
            "the price posted by Enter",
            [&] {
                return !grid->view->isEditing() &&
                       grid->value(lines[0], "PRECO_LIBERADO").toDouble() == 331.5;
            },
            [&] { desktop::keys(grid->arrowsTo("SELECIONADO")); })
        .when(
            "back at the tick column",
            [&] { return grid->view->focusedColumn() == grid->column("SELECIONADO"); },
            [&] { grid->click(lines[2], "SELECIONADO"); })
        .when(
            "the third line ticked", [&] { return grid->value(lines[2], "SELECIONADO").toInt() == 1; },
            [&] {
                focusedRow = grid->view->focusedRow();
                currentRecord = grid->query->currentIndex();
                EXPECT_EQ(focusedRow, grid->rowOf(lines[2]));
                desktop::minimize(detail);
            })
        .when(
            "the detail minimized", [&] { return minimized(detail); }, [&] { desktop::activate(detail); })
        .when(
            "the detail restored and active", [&] { return !minimized(detail) && detail->isActiveWindow(); },
            [&] {
                expectWorkKept("minimize and restore");
                EXPECT_TRUE(maximized(detail)) << "restored as it was";
            })
        // The window manager animates the restore; a click before its end misses the title bar.
        .when("the restore animation over", after(600), [&] { desktop::doubleClickTitleBar(detail); })
        .when(
            "the detail unmaximized", [&] { return !maximized(detail) && detail->isActiveWindow(); },
            [&] {
                expectWorkKept("unmaximize");
                desktop::picture(QStringLiteral("desktop-detail-unmaximized"));
                desktop::doubleClickTitleBar(detail);
            })
        .when(
            "the detail maximized again", [&] { return maximized(detail) && detail->isActiveWindow(); },
            [&] {
                expectWorkKept("maximize");
                desktop::toDesktop(detail, 1);
                desktop::showDesktop(1);
            })
        .when(
            "the detail shown on the second desktop", [&] { return exposed(detail); },
            [&] { desktop::showDesktop(0); })
        .when(
            "the first desktop shown, without the detail", [&] { return !exposed(detail); },
            [&] { desktop::toDesktop(detail, 0); })
        .when(
            "the detail moved back", [&] { return desktop::desktopOf(detail) == 0; },
            [&] { desktop::activate(detail); })
        .when(
            "the detail fetched back and active",
            [&] { return exposed(detail) && !minimized(detail) && detail->isActiveWindow(); },
            [&] {
                expectWorkKept("another desktop");
                desktop::keys({QStringLiteral("Escape")});
            })
        .when(
            "Esc closed the detail", [&] { return modal(DetailName) == nullptr; }, [] {});
    script.run();

    EXPECT_EQ(listRuns.runs(), 1) << "the list's show handler ran again (a new search)";
}

// The list keeps the date the operator chose through minimize, restore, maximize and back; Enter
// moves on from the date field, Esc closes the list.
TEST_F(ReleaseDesktopTest, TheListKeepsTheOperatorsChoices) {
    std::vector<long long> lines;
    const long long order = orderWithLines(1, lines);
    ShowHandlerRuns listRuns(ListName, "Q_Principal");
    QPointer<QWidget> list = openList(order);
    auto* date = child<QDateEdit>(list, "edtDataAbate");
    const QDate shown = date->date();
    const QDate chosen = shown.day() < 28 ? shown.addDays(1) : shown.addDays(-1);
    const auto expectChoiceKept = [&](const char* after) {
        EXPECT_EQ(date->date().toString(Qt::ISODate), chosen.toString(Qt::ISODate)) << after;
        EXPECT_EQ(listRuns.runs(), 1) << after << ": the list's show handler ran again";
    };

    desktop::Script script;
    script
        .then("click the day of the date",
              [&] {
                  desktop::click(date,
                                 QPoint(date->fontMetrics().horizontalAdvance(u'0'), date->height() / 2));
              })
        .when(
            "the date field focused", [&] { return date->hasFocus(); },
            [&] { desktop::keys({QString::fromLatin1(chosen > shown ? "Up" : "Down")}); })
        .when(
            "the date changed", [&] { return date->date() == chosen; },
            [&] { desktop::keys({QStringLiteral("Return")}); })
        .when(
            "Enter moved on", [&] { return !date->hasFocus() && list->focusWidget() != nullptr; },
            [&] { desktop::doubleClickTitleBar(list); })
        .when(
            "the list maximized", [&] { return maximized(list); },
            [&] {
                expectChoiceKept("maximize");
                desktop::doubleClickTitleBar(list);
            })
        .when(
            "the list back to its size", [&] { return !maximized(list) && list->isActiveWindow(); },
            [&] {
                expectChoiceKept("unmaximize");
                desktop::minimize(list);
            })
        .when(
            "the list minimized", [&] { return minimized(list); }, [&] { desktop::activate(list); })
        .when(
            "the list restored", [&] { return !minimized(list) && list->isActiveWindow(); },
            [&] {
                expectChoiceKept("minimize and restore");
                desktop::keys({QStringLiteral("Escape")});
            })
        .when(
            "Esc closed the list", [&] { return !list || !list->isVisible(); }, [] {});
    script.run();
}

// With the detail open, and then a message box over it, a click on the list brings neither the list
// above them nor the keyboard to it: Esc and Enter still answer the box.
TEST_F(ReleaseDesktopTest, TheModalWindowsStayAboveTheList) {
    std::vector<long long> lines;
    const long long order = orderWithLines(1, lines);
    QWidget* list = openList(order);
    QPointer<QWidget> detail;
    QPointer<QMessageBox> box;
    QStringList texts;
    QPoint unmoved;
    // The clicks that reached the list: only then has the window manager acted on them.
    const desktop::Presses onTheList(list);
    // A point inside the list the detail leaves uncovered.
    const auto uncoveredPointOfList = [&] {
        const QRect inside = list->geometry();
        const QRect covering = detail->frameGeometry();
        for (int y : {inside.center().y(), inside.bottom() - 4})
            for (int x = inside.left() + 4; x < inside.right(); x += 8)
                if (!covering.contains(x, y))
                    return QPoint(x, y);
        throw std::runtime_error("the detail covers the whole list");
    };
    int pressesBefore = 0;
    const auto clickTheList = [&] {
        pressesBefore = onTheList.count();
        const QPoint at = uncoveredPointOfList();
        desktop::click(list, list->mapFromGlobal(at));
    };
    const auto expectOnTop = [&](QWidget* top, const char* when) {
        EXPECT_TRUE(desktop::above(detail, list)) << when << ": the list came above the detail";
        if (top != detail) {
            EXPECT_TRUE(desktop::above(top, detail)) << when << ": the detail came above the box";
            EXPECT_EQ(desktop::windowAt(top->mapToGlobal(top->rect().center())), desktop::frameOf(top))
                << when << ": the box is not what the pointer is over";
        }
        EXPECT_TRUE(top->isActiveWindow()) << when << ": the keyboard left the top window";
    };
    const auto pressLiberar = [&] {
        desktop::click(child(detail, "btnLiberar"));
    };

    desktop::Script script;
    script.then("press Detalhe on the list", [&] { desktop::click(child(list, "btnDetalhe")); })
        .when(
            "the detail up and maximized",
            [&] {
                detail = modal(DetailName);
                return detail && detail->isActiveWindow() && maximized(detail);
            },
            [&] { desktop::doubleClickTitleBar(detail); })
        .when(
            "the detail unmaximized", [&] { return !maximized(detail) && detail->isActiveWindow(); },
            [&] {
                const QRect area = detail->screen()->availableGeometry();
                unmoved = detail->frameGeometry().topLeft();
                desktop::moveTo(detail, area.bottomRight() - QPoint(detail->frameGeometry().width(),
                                                                    detail->frameGeometry().height()));
            })
        .when(
            "the detail moving aside", [&] { return detail->frameGeometry().topLeft() != unmoved; }, [] {})
        .when("the detail moved aside", after(200), clickTheList)
        .when(
            "the click reached the list", [&] { return onTheList.count() > pressesBefore; }, [] {})
        // What the application then asks of the window manager is not seen from here: some time for it.
        .when("the click on the list handled", after(300),
              [&] {
                  expectOnTop(detail, "a click on the list");
                  pressLiberar();
              })
        .when(
            "the confirmation", [&] { return (box = messageBox(ConfirmaLiberacao)) != nullptr; },
            [&] {
                texts << box->text();
                clickTheList();
            })
        .when(
            "the click under the box reached the list", [&] { return onTheList.count() > pressesBefore; },
            [] {})
        .when("the click on the list under the box handled", after(300),
              [&] {
                  expectOnTop(box, "a click on the list under the box");
                  desktop::picture(QStringLiteral("desktop-confirmation-over-the-list"));
                  desktop::keys({QStringLiteral("Escape")});
              })
        .when(
            "Esc answered No", [&] { return modal(DetailName) != nullptr && detail->isActiveWindow(); },
            pressLiberar)
        .when(
            "the confirmation again", [&] { return (box = messageBox(ConfirmaLiberacao)) != nullptr; },
            [&] {
                texts << box->text();
                desktop::keys({QStringLiteral("Return")});
            })
        .when(
            "Enter answered Yes: nothing is ticked", [&] { return (box = messageBox(Selecione)) != nullptr; },
            [&] {
                texts << box->text();
                expectOnTop(box, "the warning");
                desktop::keys({QStringLiteral("Return")});
            })
        .when(
            "Enter closed the warning",
            [&] { return modal(DetailName) != nullptr && detail->isActiveWindow(); },
            [&] { desktop::keys({QStringLiteral("Escape")}); })
        .when(
            "Esc closed the detail", [&] { return modal(DetailName) == nullptr; }, [] {});
    script.run();

    EXPECT_EQ(texts, (QStringList{ConfirmaLiberacao, ConfirmaLiberacao, Selecione}));
}

} // namespace
