#pragma once

// What the release screens' desktop tests share: the plug-in loaded on a small suite database, the
// list opened for an order, and the ways to find and wait for the screens' windows and controls.

#include "Desktop.h"
#include "Plugin.h"
#include "SuiteFixture.h"
#include "platform/data/Query.h"
#include "platform/grid/GridTableView.h"
#include <QAbstractButton>
#include <QDateEdit>
#include <QDateTime>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QWindow>
#include <engine/Connection.h>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace release_desktop {

using platform::data::Query;
using platform::grid::GridColumn;
using platform::grid::GridTableView;

inline const QString ListName = QStringLiteral("F_LiberacaoCotaOC");
inline const QString DetailName = QStringLiteral("F_LiberacaoCotaOCDetalhe");
inline const QString ConfirmaLiberacao =
    QStringLiteral("Confirma a liberação de preços para os itens selecionados?");
inline const QString Selecione = QStringLiteral("É Necessário selecionar um registro!");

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
inline std::function<bool()> after(int ms) {
    return [ms, since = qint64(-1)]() mutable {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (since < 0)
            since = now;
        return now - since >= ms;
    };
}

inline QWidget* modal(const QString& name) {
    QWidget* window = QApplication::activeModalWidget();
    return window != nullptr && window->objectName() == name && window->isVisible() ? window : nullptr;
}

inline QMessageBox* messageBox(const QString& text) {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    return box != nullptr && box->isVisible() && box->isActiveWindow() && box->text() == text ? box : nullptr;
}

inline bool minimized(const QWidget* window) {
    return window->windowState().testFlag(Qt::WindowMinimized);
}

inline bool exposed(const QWidget* window) {
    return window->windowHandle() != nullptr && window->windowHandle()->isExposed();
}

inline bool maximized(const QWidget* window) {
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

    // The arrow keys that take the focus to a column of a line: down or up the rows, then across.
    QStringList keysTo(long long line, const char* field) const {
        const int steps = rowOf(line) - view->focusedRow();
        QStringList keys;
        for (int i = 0; i < std::abs(steps); ++i)
            keys << QString::fromLatin1(steps > 0 ? "Down" : "Up");
        return keys << arrowsTo(field);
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

class ReleaseDesktop : public testing::Test {
protected:
    // Company 1 releases per slaughter lot, unless a case names its companies.
    explicit ReleaseDesktop(const std::vector<suite_db::Company>& companies = {{.codigo = 1,
                                                                                .utilizaLiberacaoPreco = 1}})
        : suite(companies) {}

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

    SuiteFixture suite;
    suite_db::Fixture rows{suite.path()};
    Plugin* plugin = nullptr;
    engine::Connection host;
};

} // namespace release_desktop
