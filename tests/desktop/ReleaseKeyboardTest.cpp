// The release and its removal with the keyboard alone, on a real X desktop: the company and the date
// chosen, the search, the order opened, the lot lines ticked with the space bar, a price and a
// justification typed, "&Liberar" and "&Excluir Liberação" by their letters, the confirmations
// answered with Enter; the rows checked in the database. Tab follows the screen from the top left
// to the bottom right, never stops on a hidden or disabled control, and every button has a key.

#include "ReleaseDesktop.h"

#include "platform/controls/DBLookupComboBox.h"

#include <QAbstractButton>
#include <QCursor>
#include <QGuiApplication>
#include <QTimer>

#include <algorithm>

namespace {

using namespace release_desktop;

const QString ConfirmaExclusao = QStringLiteral("Confirma a exclusão das liberações de preço?");

// Every control the focus comes to rest on (looked at once the event that moved it is over: a box's
// button takes the focus while the box is still being shown); those hidden or disabled are faults.
class FocusTrail : public QObject {
public:
    FocusTrail() {
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            QTimer::singleShot(0, this, [this, at = QPointer<QWidget>(now)] {
                if (at && at->hasFocus() && (!at->isVisible() || !at->isEnabled()))
                    wrong << QStringLiteral("%1 (%2)").arg(at->objectName(), at->metaObject()->className());
            });
        });
    }
    QStringList wrong;
};

// The controls of a window that Tab stops at, in the order a person reads the screen: by rows from
// the top, left to right in a row.
QList<QWidget*> readingOrder(QWidget* window) {
    QList<QWidget*> stops;
    for (QWidget* widget : window->findChildren<QWidget*>())
        if (widget->window() == window && (widget->focusPolicy() & Qt::TabFocus) && widget->isVisible() &&
            widget->isEnabled() && widget->focusProxy() == nullptr)
            stops << widget;
    std::stable_sort(stops.begin(), stops.end(), [](QWidget* a, QWidget* b) {
        const QPoint pa = a->mapToGlobal(QPoint(0, 0));
        const QPoint pb = b->mapToGlobal(QPoint(0, 0));
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    return stops;
}

QStringList namesOf(const QList<QWidget*>& widgets) {
    QStringList names;
    for (const QWidget* widget : widgets)
        names << widget->objectName();
    return names;
}

// The Tab stops starting at the one after `from`, round to `from` itself.
QStringList walkFrom(QWidget* from, const QList<QWidget*>& order) {
    QList<QWidget*> walk = order;
    std::rotate(walk.begin(), walk.begin() + (walk.indexOf(from) + 1) % walk.size(), walk.end());
    return namesOf(walk);
}

// The buttons of a window: each has a key (the letter of its caption, or a shortcut of its own when
// it shows only a picture), and no two share one.
void expectEveryButtonHasItsKey(QWidget* window) {
    QStringList keys;
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(window))
            continue;
        const QKeySequence key = button->shortcut();
        EXPECT_FALSE(key.isEmpty()) << button->objectName().toStdString() << " has no key";
        EXPECT_FALSE(keys.contains(key.toString()))
            << button->objectName().toStdString() << " shares its key " << key.toString().toStdString();
        keys << key.toString();
    }
}

// By the class's name: the plug-in carries its own copy of the grid's class.
bool isGrid(const QWidget* widget) {
    return widget != nullptr && widget->inherits("platform::grid::GridTableView");
}

// The key that takes the focus on: Tab walks a grid's cells, Ctrl+Tab leaves it.
QString tabKey() {
    return QString::fromLatin1(isGrid(QApplication::focusWidget()) ? "ctrl+Tab" : "Tab");
}

// Companies 1 and 2 release per slaughter lot; the connection starts on company 1.
class ReleaseKeyboardTest : public ReleaseDesktop {
protected:
    ReleaseKeyboardTest()
        : ReleaseDesktop({{.codigo = 1, .utilizaLiberacaoPreco = 1},
                          {.codigo = 2,
                           .razaoSocial = "FRIGORIFICO SEGUNDA UNIDADE LTDA",
                           .utilizaLiberacaoPreco = 1}}) {}

    double number(const std::string& sql) {
        const engine::ResultSet result = host.fetchAll(sql);
        return result.rows.empty() ? -1 : result.rows.at(0).at(0).number();
    }
    std::string text(const std::string& sql) {
        const engine::ResultSet result = host.fetchAll(sql);
        return result.rows.empty() ? std::string() : result.rows.at(0).at(0).text();
    }
    int releases(const std::vector<long long>& lines) {
        int count = 0;
        for (long long line : lines)
            count += static_cast<int>(number(
                "select count(*) from orvan_pec.lote_abate_preco_liberado where id_lote_abate_preco = " +
                std::to_string(line)));
        return count;
    }
};

// Presses the Tab key (Ctrl+Tab on a grid) until the focus leaves the control it is on, as often as
// the control keeps it (a date walks its day, month and year first), and records where it went.
void tabOnce(desktop::Script& script, QStringList& visited, const std::string& what) {
    struct Press {
        QPointer<QWidget> from;
        int again = 0;
        qint64 at = 0;
    };
    auto press = std::make_shared<Press>();
    script
        .then(what + ": Tab",
              [press] {
                  *press = {QApplication::focusWidget(), 0, QDateTime::currentMSecsSinceEpoch()};
                  desktop::keys({tabKey()});
              })
        .when(
            what + ": the focus moved on",
            [press] {
                if (QApplication::focusWidget() != press->from.data())
                    return true;
                const qint64 now = QDateTime::currentMSecsSinceEpoch();
                if (now - press->at > 400 && press->again < 4) {
                    desktop::keys({tabKey()});
                    ++press->again;
                    press->at = now;
                }
                return false;
            },
            [&visited] { visited << QApplication::focusWidget()->objectName(); });
}

TEST_F(ReleaseKeyboardTest, TheReleaseAndItsRemovalByKeyboardAlone) {
    const FocusTrail trail;
    plugin->Ex_F_LiberacaoCotaOC(0, false);
    QPointer<QWidget> list;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == ListName && window->isVisible())
            list = window;
    ASSERT_TRUE(list && QTest::qWaitForWindowActive(list));
    auto* empresa = child<platform::controls::DBLookupComboBox>(list, "cmbEmpresa");
    auto* date = child<QDateEdit>(list, "edtDataAbate");
    auto* orders = child<GridTableView>(list, "grdPrincipalDBTableView1");
    // An order of company 2 for a day next to the one the list opens on: neither is shown yet.
    const QDate shown = date->date();
    const QDate chosen = shown.day() < 28 ? shown.addDays(1) : shown.addDays(-1);
    const long long order =
        rows.addOrder({.empresa = 2, .dataAbate = chosen.toString(Qt::ISODate).toStdString()});
    rows.addItem({.ordem = order, .situacao = "A"});
    const long long lote = rows.addLot({.ordem = order, .numeroLote = 1});
    std::vector<long long> lines;
    for (int i = 0; i < 3; ++i)
        lines.push_back(rows.addPriceLine({.lote = lote, .valorUnitario = 320.0 + i}));
    const QList<QWidget*> listOrder = readingOrder(list);
    QWidget* firstFocus = list->focusWidget();
    QStringList listWalk;

    QPointer<QWidget> detail;
    std::unique_ptr<LotGrid> grid;
    QStringList detailWalk;
    QStringList expectedDetailWalk;
    QStringList boxes;
    // The release and the removal each read the lot lines again at their end, under their wait cursor.
    int rereads = 0;
    int rereadsWithoutWaitCursor = 0;
    bool pointerOverTheBoxes = true;
    const auto typeLine = [&](desktop::Script& script, long long line, const QString& price,
                              const QString& justification, const std::string& which) {
        script
            .then("go to the " + which + " line",
                  [&grid, line] {
                      if (const QStringList keys = grid->keysTo(line, "SELECIONADO"); !keys.isEmpty())
                          desktop::keys(keys);
                  })
            .when(
                "on the " + which + " line's tick",
                [&grid, line] {
                    return grid->view->focusedRow() == grid->rowOf(line) &&
                           grid->view->focusedColumn() == grid->column("SELECIONADO");
                },
                [] { desktop::keys({QStringLiteral("space")}); })
            .when(
                "the " + which + " line ticked by the space bar",
                [&grid, line] { return grid->value(line, "SELECIONADO").toInt() == 1; },
                [&grid] { desktop::keys(grid->arrowsTo("PRECO_LIBERADO")); })
            .when(
                "on the " + which + " line's price",
                [&grid] { return grid->view->focusedColumn() == grid->column("PRECO_LIBERADO"); },
                [price] {
                    desktop::type(price);
                    desktop::keys({QStringLiteral("Return")});
                })
            .when(
                "the price posted, Enter on to the justification",
                [&grid, line] {
                    return !grid->view->isEditing() && grid->value(line, "PRECO_LIBERADO").toDouble() > 0 &&
                           grid->view->focusedColumn() == grid->column("JUSTIFICATIVA");
                },
                [justification] {
                    desktop::type(justification);
                    desktop::keys({QStringLiteral("Tab")});
                })
            .when(
                "the " + which + " line's justification posted by Tab",
                [&grid, line, justification] {
                    return !grid->view->isEditing() &&
                           grid->value(line, "JUSTIFICATIVA").toString() == justification;
                },
                [] {});
    };
    const auto answer = [&](desktop::Script& script, const QString& text, const std::string& what) {
        script.when(
            what, [text] { return messageBox(text) != nullptr; },
            [&, text] {
                boxes << text;
                const QCursor* cursor = QGuiApplication::overrideCursor();
                pointerOverTheBoxes =
                    pointerOverTheBoxes && (cursor == nullptr || cursor->shape() != Qt::WaitCursor);
                desktop::keys({QStringLiteral("Return")});
            });
    };

    desktop::Script script;
    script.when(
        "the list's first control focused", [&] { return list->focusWidget() != nullptr; },
        [&] {
            firstFocus = list->focusWidget();
            EXPECT_EQ(firstFocus, listOrder.value(0)) << "the list opens on its top left control";
        });
    for (int i = 0; i < listOrder.size(); ++i)
        tabOnce(script, listWalk, "the list, stop " + std::to_string(i + 1));
    script
        .then("choose company 2 with the arrow key",
              [&] {
                  EXPECT_EQ(listWalk, walkFrom(firstFocus, listOrder)) << "the list's Tab order";
                  expectEveryButtonHasItsKey(list);
                  if (QApplication::focusWidget() != empresa)
                      desktop::keys({tabKey()});
              })
        .when(
            "the company field focused", [&] { return empresa->hasFocus(); },
            [] { desktop::keys({QStringLiteral("Down")}); })
        .when(
            "company 2 chosen", [&] { return empresa->keyValue().toInt() == 2; },
            [] { desktop::keys({QStringLiteral("Tab")}); })
        .when(
            "the date field focused", [&] { return date->hasFocus(); },
            [&] { desktop::type(chosen.toString(QStringLiteral("ddMMyyyy"))); })
        .when(
            "the date typed", [&] { return date->date() == chosen; },
            [] { desktop::keys({QStringLiteral("alt+l")}); })
        .when(
            "Alt+L listed the order",
            [&] {
                Query* principal = child<Query>(list, "Q_Principal");
                return principal->isActive() && principal->recordCount() == 1 &&
                       principal->fieldByName(QStringLiteral("ID_ORDEM_COMPRA_GADO")).asFloat() == order;
            },
            [] {});
    tabOnce(script, listWalk, "from the date to the orders");
    script
        .then("open the order with Alt+D",
              [&] {
                  EXPECT_EQ(QApplication::focusWidget(), orders);
                  desktop::keys({QStringLiteral("alt+d")});
              })
        .when(
            "the detail up and active",
            [&] {
                detail = modal(DetailName);
                return detail && detail->isActiveWindow() && maximized(detail) &&
                       detail->focusWidget() != nullptr;
            },
            [&] {
                grid = std::make_unique<LotGrid>(detail);
                const QList<QWidget*> order = readingOrder(detail);
                EXPECT_EQ(detail->focusWidget(), order.value(0))
                    << "the detail opens on its top left control";
                expectedDetailWalk = walkFrom(detail->focusWidget(), order);
                expectEveryButtonHasItsKey(detail);
                QObject::connect(grid->query, &Query::activeChanged, detail, [&] {
                    const QCursor* cursor = QGuiApplication::overrideCursor();
                    ++rereads;
                    rereadsWithoutWaitCursor += cursor == nullptr || cursor->shape() != Qt::WaitCursor;
                });
            });
    // The item summary and the lot lines.
    for (int i = 0; i < 2; ++i)
        tabOnce(script, detailWalk, "the detail, stop " + std::to_string(i + 1));
    script.then("Ctrl+Tab to the lot lines", [&] {
        EXPECT_EQ(detailWalk, expectedDetailWalk) << "the detail's Tab order";
        desktop::keys({QStringLiteral("ctrl+Tab")});
    });
    script.when(
        "the lot lines focused", [&] { return grid->view->hasFocus(); }, [] {});
    typeLine(script, lines[0], QStringLiteral("331,5"), QStringLiteral("Acordo com o pecuarista"), "first");
    typeLine(script, lines[2], QStringLiteral("335"), QStringLiteral("Lote premiado"), "third");
    script.then("release with Alt+L", [] { desktop::keys({QStringLiteral("alt+l")}); });
    answer(script, ConfirmaLiberacao, "the release's confirmation, answered with Enter");
    script.when(
        "the two lines released",
        [&] { return releases({lines[0]}) == 1 && releases({lines[2]}) == 1 && detail->isActiveWindow(); },
        [&] {
            EXPECT_EQ(releases({lines[1]}), 0) << "an unticked line was released";
            EXPECT_EQ(number("select preco_liberado from orvan_pec.lote_abate_preco_liberado where "
                             "id_lote_abate_preco = " +
                             std::to_string(lines[0])),
                      331.5);
            EXPECT_EQ(text("select justificativa from orvan_pec.lote_abate_preco_liberado where "
                           "id_lote_abate_preco = " +
                           std::to_string(lines[2])),
                      "Lote premiado");
        });
    script
        .then("tick the first line again",
              [&] {
                  if (const QStringList keys = grid->keysTo(lines[0], "SELECIONADO"); !keys.isEmpty())
                      desktop::keys(keys);
              })
        .when(
            "on the first line's tick",
            [&] {
                return grid->view->focusedRow() == grid->rowOf(lines[0]) &&
                       grid->view->focusedColumn() == grid->column("SELECIONADO");
            },
            [] { desktop::keys({QStringLiteral("space")}); })
        .when(
            "the first line ticked", [&] { return grid->value(lines[0], "SELECIONADO").toInt() == 1; },
            [] { desktop::keys({QStringLiteral("alt+e")}); });
    answer(script, ConfirmaExclusao, "the removal's confirmation, answered with Enter");
    script
        .when(
            "the first line's release removed",
            [&] { return releases({lines[0]}) == 0 && detail->isActiveWindow(); },
            [&] {
                EXPECT_EQ(releases({lines[2]}), 1) << "an unticked line lost its release";
                desktop::keys({QStringLiteral("Escape")});
            })
        .when(
            "Esc closed the detail", [&] { return modal(DetailName) == nullptr && list->isActiveWindow(); },
            [] { desktop::keys({QStringLiteral("Escape")}); })
        .when(
            "Esc closed the list", [&] { return !list || !list->isVisible(); }, [] {});
    script.run();

    EXPECT_EQ(boxes, (QStringList{ConfirmaLiberacao, ConfirmaExclusao}));
    EXPECT_GE(rereads, 4) << "the release and the removal read the lines again";
    EXPECT_EQ(rereadsWithoutWaitCursor, 0) << "no wait cursor while the release or the removal ran";
    EXPECT_TRUE(pointerOverTheBoxes) << "a message box came up under the wait cursor";
    EXPECT_TRUE(trail.wrong.isEmpty()) << "the focus landed on: " << trail.wrong.join(u' ').toStdString();
}

} // namespace
