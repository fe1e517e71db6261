// The price release and its removal, driven as an operator drives them: through the plug-in's
// entries, the list screen, the detail screen, its buttons and the real message boxes.

#include "Operator.h"
#include "PluginSessionTest.h"

#include "platform/data/Query.h"
#include "platform/grid/GridBandedTableView.h"
#include "platform/grid/GridColumn.h"

#include <engine/Connection.h>
#include <engine/ServerModule.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QGroupBox>
#include <QPointer>
#include <QSet>
#include <QTest>

#include <functional>
#include <string>
#include <utility>

namespace {

using platform::data::Query;
using platform::grid::GridBandedTableView;
using platform::grid::GridColumn;

// The five texts are compared byte for byte with what Operator records through
// QString::toStdString, which yields UTF-8, so the accented literals only match while this source
// is read and compiled as UTF-8.
const std::string Aguardando = "Aguardando Liberação Preço";
const std::string Liberado = "Liberado";
const std::string ConfirmaLiberacao = "Confirma a liberação de preços para os itens selecionados?";
const std::string ConfirmaExclusao = "Confirma a exclusão das liberações de preço?";
const std::string Selecione = "É Necessário selecionar um registro!";

// The plug-in's objects are its own; the test reaches them by name. Their classes are the same code
// linked into the test, so reading and editing a query in memory works as the grid's editors do.
template <typename T = QObject> T* child(QObject* parent, const char* name) {
    // findChild searches the whole tree below the parent, so a screen can be asked directly for a
    // query, a column or a button however deeply it is nested.
    QObject* found = parent->findChild<QObject*>(QString::fromLatin1(name));
    // Throwing instead of returning null keeps a misspelt or missing name from being dereferenced.
    // Inside an inDetail script the exception is caught there, reported with this text, and the
    // detail screen still gets closed.
    if (found == nullptr)
        throw std::runtime_error(std::string("no object named ") + name);
    // The cast has no run-time check: T must be the real class of the named object or one of its
    // bases, because the name alone decides which object is found.
    return static_cast<T*>(found);
}

// QAbstractButton::click runs the handler before it returns, so when this call ends the command is
// finished, message boxes included. On a disabled button it does nothing, so a test that expects a
// command to act needs data that enables its button first.
void click(QWidget* screen, const char* button) {
    child<QAbstractButton>(screen, button)->click();
}

// What the operator types into one lot line before pressing a command.
struct Input {
    // The key that tick() locates. AFailedRunStoresNothing fills it with an index into its price
    // lines instead and swaps in the key before ticking.
    long long linha;
    // A QVariant can hold "nothing typed" (QVariant()) apart from a typed 0.0, and the validation
    // cases need both. The two defaults form a valid entry, so {line} alone describes a line that
    // can be released.
    QVariant preco = 330.0;
    QVariant justificativa = QStringLiteral("Acordo com o pecuarista");
};

// Puts the query on the line with the given key, then changes its three input fields in one edit
// and post. It returns void because ASSERT_TRUE requires that; a failed assertion leaves only this
// helper, and the calling script goes on.
void tick(Query* lot, const Input& input) {
    ASSERT_TRUE(lot->locate(QStringLiteral("ID_LOTE_ABATE_PRECO"), static_cast<double>(input.linha)))
        << "line " << input.linha << " is not shown";
    lot->edit();
    lot->fieldByName(QStringLiteral("SELECIONADO")).setValue(1);
    lot->fieldByName(QStringLiteral("PRECO_LIBERADO")).setValue(input.preco);
    lot->fieldByName(QStringLiteral("JUSTIFICATIVA")).setValue(input.justificativa);
    lot->post();
}

// Shared driver for the release tests. A test stores its data through rows(), opens a list with
// openList, works on the modal detail inside inDetail, and then reads the outcome back through
// host with number, itemSituations and releases, or from the list with listSituation.
class ReleaseTest : public PluginSessionTest {
protected:
    // Company 1 releases per slaughter lot, company 2 negotiates.
    ReleaseTest()
        : PluginSessionTest(
              {{.codigo = 1, .utilizaLiberacaoPreco = 1},
               {.codigo = 2, .razaoSocial = "FRIGORIFICO NEGOCIACAO", .utilizaLiberacaoPreco = 0}}) {}

    // An order of company 1 for today with one item and `lines` price lines above both thresholds.
    long long orderWithLines(int lines, std::vector<long long>& ids, suite_db::Order order = {}) {
        // The rows hang on one another by key: order, then item and lot, then the price lines of
        // that lot. The item starts as "A", the situation that a complete release turns into "L".
        const long long id = rows().addOrder(order);
        rows().addItem({.ordem = id, .situacao = "A"});
        const long long lote = rows().addLot({.ordem = id, .numeroLote = 1});
        // Prices rise by one per line, so three lines carry 320, 321 and 322. The keys are
        // appended in creation order, and tests address the lines as ids[0], ids[1] and so on; a
        // vector that already holds keys keeps them in front.
        for (int i = 0; i < lines; ++i)
            ids.push_back(rows().addPriceLine({.lote = lote, .valorUnitario = 320.0 + i}));
        return id;
    }

    // Opens the list without waiting (the test then drives it) and makes the order its current row.
    QWidget* openList(long long order) {
        // The windows present before the call are remembered so that newList can tell the new one
        // from lists that are already open; the test with two lists depends on this.
        const QSet<QWidget*> before = lists();
        plugin->Ex_F_LiberacaoCotaOC(0, false);
        QWidget* list = newList(before);
        if (order != 0) {
            EXPECT_TRUE(child<Query>(list, "Q_Principal")
                            ->locate(QStringLiteral("ID_ORDEM_COMPRA_GADO"), static_cast<double>(order)));
        }
        return list;
    }

    // Matches on the object name among the top-level windows, since the plug-in's entry is called
    // here without using any returned pointer to the screen.
    static QSet<QWidget*> lists() {
        QSet<QWidget*> found;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->objectName() == QStringLiteral("F_LiberacaoCotaOC"))
                found.insert(window);
        return found;
    }

    // Subtracts the earlier windows from the present ones. Exactly one must remain: none means
    // that no list opened, and several would leave it unclear which one to drive. Both cases
    // throw.
    static QWidget* newList(const QSet<QWidget*>& before) {
        const QSet<QWidget*> now = lists() - before;
        if (now.size() != 1)
            throw std::runtime_error("the list screen did not open");
        return *now.begin();
    }

    // Presses "&Detalhe" on the list and runs the script while the modal detail screen is up; the
    // script's end closes the detail with its exit button.
    void inDetail(QWidget* list, const std::function<void(QWidget* detail)>& script) {
        // Set by the timer's handler while btnDetalhe's click is still running, and read after
        // that click returns to tell whether the detail ever appeared.
        bool ran = false;
        QTimer waitForDetail;
        // The click below does not return while the modal detail is open, so the script has to run
        // from a timer inside the modal event loop. The object name check makes the handler pass
        // over another modal window, such as a warning, and try again 5 ms later.
        QObject::connect(&waitForDetail, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (ran || modal == nullptr || modal->objectName() != QStringLiteral("F_LiberacaoCotaOCDetalhe"))
                return;
            // Marked and stopped before the script starts: the script can open message boxes that
            // run their own event loop, and a timer still ticking there could start the script a
            // second time.
            ran = true;
            waitForDetail.stop();
            try {
                // An ASSERT that fails in a script returns from the script's lambda only, so
                // control still comes back here and reaches the exit button.
                script(modal);
            } catch (const std::exception& error) {
                // An exception must not pass through Qt's event loop, so it is turned into a test
                // failure at this point.
                ADD_FAILURE() << "the script failed: " << error.what();
            }
            // Placed after the catch so the detail closes however the script ended; without it the
            // click on btnDetalhe would stay blocked until the watchdog fires.
            click(modal, "B_Sair");
        });
        waitForDetail.start(5);
        // Ends a hang, for example a box that nobody answers because the test created no Operator.
        // After 20 seconds it records a failure and closes the modal windows from the top one
        // down, which lets the blocked click return. Being a local, the timer disappears with a
        // normal return.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [] {
            ADD_FAILURE() << "a modal window was left open";
            while (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        watchdog.start(20000);
        // Both timers must be running before this click, because nothing after it executes until
        // the detail is closed.
        click(list, "btnDetalhe");
        EXPECT_TRUE(ran) << "the detail screen did not open";
    }

    // The clock offset is set through a free function of the engine, not through the fixture, so
    // it is put back after each test; otherwise the next test would run on the shifted clock.
    // TearDown also runs when an assertion ended the test early.
    void TearDown() override {
        engine::setServerClockOffsetSeconds(0);
        PluginSessionTest::TearDown();
    }

    // Returns the first column of the first row, or -1 when the query finds no row. A missing
    // release therefore reads as -1, which cannot be mistaken for a count of 0 or for one of the
    // prices stored here.
    double number(const std::string& sql) {
        const engine::ResultSet result = host.fetchAll(sql);
        return result.rows.empty() ? -1 : result.rows.at(0).at(0).number();
    }

    // Joins the situations of the order's items in key order, one after another: a single released
    // item gives "L", and an order without items gives an empty string.
    std::string itemSituations(long long order) {
        std::string situations;
        for (const auto& row : host.fetchAll("select situacao from orvan_pec.item_ordem_compra_gado where "
                                             "id_ordem_compra_gado = " +
                                             std::to_string(order) + " order by id_item_ordem_compra_gado")
                                   .rows)
            situations += row.at(0).text();
        return situations;
    }

    // Adds up the stored release rows of the given lines. With two lines released once each the
    // result is 2, and a line stored twice would also raise it. count(*) always yields a row, so
    // the -1 of number() never enters the sum.
    int releases(const std::vector<long long>& lines) {
        int count = 0;
        for (long long line : lines)
            count += static_cast<int>(number("select count(*) from orvan_pec.lote_abate_preco_liberado where "
                                             "id_lote_abate_preco = " +
                                             std::to_string(line)));
        return count;
    }

    // Reads the row the list's query stands on, so the order of interest must be the current one,
    // as openList leaves it when it is given a key.
    static std::string listSituation(QWidget* list) {
        return child<Query>(list, "Q_Principal")
            ->fieldByName(QStringLiteral("SITUACAO"))
            .asString()
            .toStdString();
    }
};

TEST_F(ReleaseTest, ReleaseEveryLineThenRemoveOne) {
    // The host logs in as another user than the library's settings name, on a server whose clock is
    // two days behind the client's: the user and the day stored can only be the database's.
    engine::setServerClockOffsetSeconds(-2 * 86400);
    rows().createLogin("OPERADOR", "Senha456", {1, 2});
    // std::exchange puts the OPERADOR connection into host and returns the previous one, which
    // stays open in this local until the test ends. From here on the checks through host run under
    // the new login.
    engine::Connection liberador =
        std::exchange(host, engine::Connection::open(SuiteFixture::Alias, "OPERADOR", "Senha456"));
    setCompany(1);
    // The handle changed together with host, so the plug-in is given the new one before any screen
    // opens.
    plugin->DBSync(0, host.handle(), 0);
    std::vector<long long> lines;
    const long long order = orderWithLines(2, lines);
    QWidget* list = openList(order);
    EXPECT_EQ(listSituation(list), Aguardando);

    {
        // The block ends this Operator before the removal creates its own. Two alive at once would
        // both poll for boxes, and either could answer and record a text that the other one is
        // checked for.
        Operator op;
        inDetail(list, [&](QWidget* detail) {
            Query* lot = child<Query>(detail, "Q_LoteAbatePreco");
            ASSERT_EQ(lot->recordCount(), 2);
            EXPECT_TRUE(child<QWidget>(detail, "btnLiberar")->isEnabled());
            EXPECT_FALSE(child<QWidget>(detail, "btnExcluirLiberacao")->isEnabled());
            tick(lot, {lines[0], 331.5, QStringLiteral("primeira")});
            // Two blanks pass the justification check, whereas the empty string in
            // AFailedRunStoresNothing is refused; the stored row is compared further down to show
            // that they are not trimmed.
            tick(lot, {lines[1], 332.0, QStringLiteral("  ")});
            click(detail, "btnLiberar");

            // The text is read through Qt's property system, so the test needs no knowledge of the
            // label's class.
            EXPECT_EQ(child<QWidget>(detail, "txtSituacao")->property("text").toString().toStdString(),
                      Liberado);
            EXPECT_FALSE(child<QWidget>(detail, "btnLiberar")->isEnabled());
            EXPECT_TRUE(child<QWidget>(detail, "btnExcluirLiberacao")->isEnabled());
            EXPECT_EQ(lot->recordCount(), 2) << "released lines stay shown";
        });
        EXPECT_EQ(op.texts(), std::vector<std::string>{ConfirmaLiberacao});
    }
    const auto stored = host.fetchAll("select id_lote_abate_preco, preco_anterior, preco_liberado, "
                                      "usuario_liberacao, data_liberacao, justificativa, "
                                      "trunc(sysdate) hoje from orvan_pec.lote_abate_preco_liberado "
                                      "order by id_lote_abate_preco");
    // Stops the test here unless both rows exist, since the checks that follow index rows[0] and
    // rows[1] directly.
    ASSERT_EQ(stored.rows.size(), 2u);
    EXPECT_EQ(stored.rows[0][2].number(), 331.5);
    EXPECT_EQ(stored.rows[1][5].text(), "  ") << "a justification of blanks is stored as typed";
    for (const auto& row : stored.rows) {
        EXPECT_EQ(row[1].number(), 0) << "the previous price is always 0";
        EXPECT_EQ(row[3].text(), "OPERADOR") << "the user is the login's, taken by the database";
        EXPECT_EQ(row[4].dateTime(), row[6].dateTime()) << "the date is the server's day";
    }
    EXPECT_EQ(itemSituations(order), "L");
    EXPECT_EQ(listSituation(list), Liberado);

    Operator removal;
    inDetail(list, [&](QWidget* detail) {
        Query* lot = child<Query>(detail, "Q_LoteAbatePreco");
        tick(lot, {lines[1]});
        click(detail, "btnExcluirLiberacao");
        EXPECT_TRUE(child<QWidget>(detail, "btnLiberar")->isEnabled());
    });
    EXPECT_EQ(removal.texts(), std::vector<std::string>{ConfirmaExclusao});
    EXPECT_EQ(releases(lines), 1);
    // One line of two has lost its release, and that is enough to return the whole item from "L"
    // to "A" and the list to its waiting text.
    EXPECT_EQ(itemSituations(order), "A");
    EXPECT_EQ(listSituation(list), Aguardando);
}

// The validations and the transaction: nothing of a failed run is stored, and the messages come in
// the order the operator must see them.
TEST_F(ReleaseTest, AFailedRunStoresNothing) {
    struct Case {
        const char* what;
        std::vector<Input> inputs;
        bool releasedBehindTheScreen; // another host releases the third line first
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"no price",
         {{0, QVariant()}},
         false,
         {ConfirmaLiberacao, "Erro Informe um valor a ser liberado", Selecione}},
        {"a price of 0 and no justification: the price is checked first",
         {{0, 0.0, QVariant()}},
         false,
         {ConfirmaLiberacao, "Erro Informe um valor a ser liberado", Selecione}},
        {"no justification",
         {{0, 330.0, QString()}},
         false,
         {ConfirmaLiberacao, "Erro Informe uma Justificativa", Selecione}},
        {"a bad second line undoes the first",
         {{0}, {1, -5.0}},
         false,
         {ConfirmaLiberacao, "Erro Informe um valor a ser liberado"}},
    };
    for (const Case& c : cases) {
        std::vector<long long> lines;
        const long long order = orderWithLines(3, lines);
        QWidget* list = openList(order);
        Operator op;
        inDetail(list, [&](QWidget* detail) {
            Query* lot = child<Query>(detail, "Q_LoteAbatePreco");
            // Copied by value because linha is rewritten: the table can only hold the positions 0
            // to 2, as the keys exist only once orderWithLines has run for this case.
            for (Input input : c.inputs) {
                input.linha = lines.at(static_cast<size_t>(input.linha));
                tick(lot, input);
            }
            click(detail, "btnLiberar");
            EXPECT_EQ(lot->fieldByName(QStringLiteral("SELECIONADO")).asInteger(), 1)
                << c.what << ": the ticks stay for correction";
        });
        EXPECT_EQ(op.texts(), c.messages) << c.what;
        EXPECT_EQ(releases(lines), 0) << c.what;
        EXPECT_EQ(itemSituations(order), "A") << c.what;
        delete list;
    }
}

TEST_F(ReleaseTest, AFailingInsertRollsBackTheLinesBeforeIt) {
    std::vector<long long> lines;
    const long long order = orderWithLines(3, lines);
    QWidget* list = openList(order);
    Operator op;
    inDetail(list, [&](QWidget* detail) {
        Query* lot = child<Query>(detail, "Q_LoteAbatePreco");
        // The three ticks come before the foreign release on purpose: the third line must be
        // ticked while the screen takes it for unreleased. Two inserts can then succeed before the
        // third one fails, which gives the rollback something to undo.
        for (long long line : lines)
            tick(lot, {line});
        // A second host releases the third line while this screen still shows it without a release.
        rows().addRelease({.linha = lines[2], .precoLiberado = 400.0, .usuario = "OUTRO"});
        click(detail, "btnLiberar");
    });
    ASSERT_EQ(op.texts().size(), 2u) << "no selection message: inserts were attempted";
    EXPECT_EQ(op.texts()[0], ConfirmaLiberacao);
    // rfind with start position 0 can only match at the beginning, so a result of 0 means "starts
    // with". ORA-00001 is Oracle's error for a violated unique constraint; the text after the code
    // is left open.
    EXPECT_EQ(op.texts()[1].rfind("Erro ORA-00001", 0), 0u) << op.texts()[1];
    EXPECT_EQ(releases(lines), 1) << "only the other host's release stays";
    EXPECT_EQ(number("select preco_liberado from orvan_pec.lote_abate_preco_liberado where "
                     "id_lote_abate_preco = " +
                     std::to_string(lines[2])),
              400.0);
    (void)order;
}

TEST_F(ReleaseTest, ALineReachedThroughItsGroupRowsIsReleasedOnce) {
    // The first line of lot 1 heads two group rows (lot, weight type) before it shows as a line.
    std::vector<long long> lines;
    orderWithLines(1, lines);
    QWidget* list = openList(0);
    Operator op;
    inDetail(list, [&](QWidget* detail) {
        tick(child<Query>(detail, "Q_LoteAbatePreco"), {lines[0]});
        click(detail, "btnLiberar");
    });
    // A repeated insert for the same line would show up here as an additional error text or below
    // as a count other than 1, so both checks are needed.
    EXPECT_EQ(op.texts(), std::vector<std::string>{ConfirmaLiberacao});
    EXPECT_EQ(releases(lines), 1);
}

// "Selecionar Todos" ticks the released lines too: the release passes over them, keeping their stored
// price, and releases the others in the same run.
TEST_F(ReleaseTest, SelectAllReleasesOnlyTheLinesWithoutARelease) {
    std::vector<long long> lines;
    const long long order = orderWithLines(3, lines);
    rows().addRelease({.linha = lines[1], .precoLiberado = 400.0});
    QWidget* list = openList(order);
    Operator op;
    inDetail(list, [&](QWidget* detail) {
        Query* lot = child<Query>(detail, "Q_LoteAbatePreco");
        click(detail, "b_SelecionarTodos");
        for (lot->first(); !lot->eof(); lot->next())
            EXPECT_EQ(lot->fieldByName(QStringLiteral("SELECIONADO")).asInteger(), 1)
                << "line " << lot->fieldByName(QStringLiteral("ID_LOTE_ABATE_PRECO")).asInteger();
        // Only the two unreleased lines are given a price. The middle one remains ticked by the
        // button, so the release really meets a ticked line that already has its 400.
        for (long long line : {lines[0], lines[2]})
            tick(lot, {line, 335.0});
        click(detail, "btnLiberar");
    });
    EXPECT_EQ(op.texts(), std::vector<std::string>{ConfirmaLiberacao});
    // Builds one string in line order, with the prices cut to whole numbers. A line without a
    // release would appear as -1, so the single comparison covers both missing and altered prices.
    std::string prices;
    for (long long line : lines)
        prices += std::to_string(static_cast<int>(
                      number("select preco_liberado from orvan_pec.lote_abate_preco_liberado where "
                             "id_lote_abate_preco = " +
                             std::to_string(line)))) +
                  " ";
    EXPECT_EQ(prices, "335 400 335 ") << "the released line keeps its price";
    EXPECT_EQ(itemSituations(order), "L");
    EXPECT_EQ(listSituation(list), Liberado);
}

// With nothing ticked both commands still refresh the situation; the release shows its selection
// message after the refresh, the removal before it.
TEST_F(ReleaseTest, NothingTickedTellsTheOperatorAtTheRightMoment) {
    std::vector<long long> lines;
    const long long order = orderWithLines(2, lines);
    // One line released and one waiting: the correct situation is "A", and both commands have a
    // state in which their button can be used.
    rows().addRelease({.linha = lines[0]});
    QWidget* list = openList(order);
    struct Case {
        const char* button;
        std::string confirmation;
        std::string itemsWhenTold;
    };
    // The third value is what the database holds while the selection message is on screen. "A"
    // means that the refresh had already replaced the forced "L"; "L" means that it was still to
    // come.
    const Case cases[] = {
        {"btnLiberar", ConfirmaLiberacao, "A"},
        {"btnExcluirLiberacao", ConfirmaExclusao, "L"},
    };
    for (const Case& c : cases) {
        // Sets a situation that contradicts the data, so that the refresh becomes visible as a
        // change from "L" to "A". It is repeated for each case because the previous command has
        // already corrected it.
        host.execute("update orvan_pec.item_ordem_compra_gado set situacao = 'L'");
        Operator op;
        std::string itemsWhenTold;
        // The probe runs before Operator clicks the button, while the command is still waiting at
        // its box, so it reads the database exactly as it is at that moment. The filter ignores
        // the confirmation, which comes earlier.
        op.onEachBox([&](const std::string& text) {
            if (text == Selecione)
                itemsWhenTold = itemSituations(order);
        });
        inDetail(list, [&](QWidget* detail) { click(detail, c.button); });
        EXPECT_EQ(op.texts(), (std::vector<std::string>{c.confirmation, Selecione})) << c.button;
        EXPECT_EQ(itemsWhenTold, c.itemsWhenTold) << c.button;
        EXPECT_EQ(itemSituations(order), "A") << c.button << ": one line still lacks a release";
        EXPECT_EQ(releases(lines), 1) << c.button;
    }
}

TEST_F(ReleaseTest, NoMeansNothingHappens) {
    std::vector<long long> lines;
    orderWithLines(2, lines);
    rows().addRelease({.linha = lines[1]});
    QWidget* list = openList(0);
    Operator op;
    op.answerNo();
    inDetail(list, [&](QWidget* detail) {
        Query* lot = child<Query>(detail, "Q_LoteAbatePreco");
        for (long long line : lines)
            tick(lot, {line});
        click(detail, "btnLiberar");
        click(detail, "btnExcluirLiberacao");
        EXPECT_EQ(lot->fieldByName(QStringLiteral("SELECIONADO")).asInteger(), 1) << "the ticks stay";
    });
    EXPECT_EQ(op.texts(), (std::vector<std::string>{ConfirmaLiberacao, ConfirmaExclusao}));
    EXPECT_EQ(releases(lines), 1);
}

// The mode comes from the company's purchase-order parameters; a contract order always gets the
// lot-price mode, and the flag stays for the orders opened after it until the next search.
TEST_F(ReleaseTest, ModeFollowsTheCompanyParameters) {
    struct Case {
        const char* what;
        suite_db::Company company;
        bool lotPrice;
    };
    // The expected mode is lot price when utilizaLiberacaoPreco is 1, or when validarCotaOc is 1
    // and the method is exactly "F". So 0/1/"F" gives true while 0/1/"f" and 0/1/"Q" give false,
    // and a company without a parameter row falls back to false.
    const Case cases[] = {
        {"release per lot", {.codigo = 4, .utilizaLiberacaoPreco = 1, .validarCotaOc = 0}, true},
        {"release per lot whatever the quota check",
         {.codigo = 5, .utilizaLiberacaoPreco = 1, .validarCotaOc = 1, .validarCotaMetodo = "X"},
         true},
        {"quota check by method F",
         {.codigo = 6, .utilizaLiberacaoPreco = 0, .validarCotaOc = 1, .validarCotaMetodo = "F"},
         true},
        {"method f in lower case",
         {.codigo = 7, .utilizaLiberacaoPreco = 0, .validarCotaOc = 1, .validarCotaMetodo = "f"},
         false},
        {"quota check by another method",
         {.codigo = 8, .utilizaLiberacaoPreco = 0, .validarCotaOc = 1, .validarCotaMetodo = "Q"},
         false},
        {"no parameter row", {.codigo = 9, .parametroOrdemCompra = false}, false},
    };
    for (const Case& c : cases) {
        // The company has to exist and be granted to the session's user before setCompany switches
        // to it, and the switch comes before the list is opened, as the mode depends on the
        // current company.
        rows().addCompany(c.company);
        rows().grantCompany(SuiteFixture::User, c.company.codigo);
        suite_db::Order order;
        order.empresa = c.company.codigo;
        const long long id = rows().addOrder(order);
        rows().addItem({.ordem = id, .situacao = "A"});
        setCompany(c.company.codigo);
        QWidget* list = openList(id);
        inDetail(list, [&](QWidget* detail) {
            EXPECT_EQ(child<QGroupBox>(detail, "gbPrecoLote")->isVisible(), c.lotPrice) << c.what;
            EXPECT_TRUE(child<QGroupBox>(detail, "gbNegociacao")->isVisible()) << c.what;
        });
        delete list;
    }
}

TEST_F(ReleaseTest, AContractOrderOpensInLotPriceModeAndKeepsTheFlag) {
    // Company 2 has utilizaLiberacaoPreco 0, so a visible lot-price group can only come from the
    // contract, here 77, and not from the company's parameters.
    setCompany(2);
    const long long contrato = rows().addOrder({.empresa = 2, .idContratoMp = 77});
    const long long comum = rows().addOrder({.empresa = 2});
    for (long long id : {contrato, comum})
        rows().addItem({.ordem = id, .situacao = "A"});
    QWidget* list = openList(contrato);
    inDetail(list, [&](QWidget* detail) {
        EXPECT_TRUE(child<QGroupBox>(detail, "gbPrecoLote")->isVisible());
        // The two price columns are checked as a pair: for this contract order the base value is
        // shown and the bonus value is hidden.
        EXPECT_TRUE(child<GridColumn>(detail, "grdPrecoLoteDBBandedTableView1VALOR_BASE")->isVisible());
        EXPECT_FALSE(child<GridColumn>(detail, "grdPrecoLoteDBBandedTableView1VALOR_BONUS")->isVisible());
    });
    child<Query>(list, "Q_Principal")
        ->locate(QStringLiteral("ID_ORDEM_COMPRA_GADO"), static_cast<double>(comum));
    inDetail(list, [&](QWidget* detail) {
        EXPECT_TRUE(child<QGroupBox>(detail, "gbPrecoLote")->isVisible()) << "the flag stays until a search";
    });
    // The search may leave the list on another row, so the ordinary order is located again before
    // its detail is opened.
    click(list, "btnLocalizar");
    child<Query>(list, "Q_Principal")
        ->locate(QStringLiteral("ID_ORDEM_COMPRA_GADO"), static_cast<double>(comum));
    inDetail(list, [&](QWidget* detail) {
        EXPECT_FALSE(child<QGroupBox>(detail, "gbPrecoLote")->isVisible()) << "the search recomputes it";
    });
}

TEST_F(ReleaseTest, ACancelledOrderCannotBeOpened) {
    // The code "CA" is what the list shows as "Cancelada". Such an order has an empty release
    // situation, and its disabled detail button is what keeps the operator out.
    const long long cancelada = rows().addOrder({.situacao = "CA"});
    QWidget* list = openList(cancelada);
    EXPECT_FALSE(child<QWidget>(list, "btnDetalhe")->isEnabled());
    EXPECT_EQ(listSituation(list), "");
    EXPECT_EQ(child<Query>(list, "Q_Principal")->fieldByName(QStringLiteral("DESC_SITUACAO_OC")).asString(),
              QStringLiteral("Cancelada"));
}

TEST_F(ReleaseTest, AnOrderWithoutPaymentFormIsRefusedWithAWarning) {
    const long long order = rows().addOrder({.formasPagamento = {}});
    rows().addItem({.ordem = order, .situacao = "A"});
    QWidget* list = openList(order);
    Operator op;
    // The refusal does not prevent the screen from opening: the detail comes up with both groups
    // hidden and its item query closed. Operator must exist by now to answer the warning, which
    // would otherwise block.
    inDetail(list, [&](QWidget* detail) {
        EXPECT_FALSE(child<QGroupBox>(detail, "gbPrecoLote")->isVisible());
        EXPECT_FALSE(child<QGroupBox>(detail, "gbNegociacao")->isVisible());
        EXPECT_FALSE(child<Query>(detail, "Q_Itens")->isActive());
    });
    EXPECT_EQ(op.texts(),
              std::vector<std::string>{
                  "É necessário cadastrar a(s) forma(s) de pagamento(s) para a Ordem de Compra!"});
}

// The detail screen works on the list that opened it: with two lists open, a release lands on the
// order of the list the operator used, not on the order of the list created last.
TEST_F(ReleaseTest, TheDetailWorksOnTheListThatOpenedIt) {
    std::vector<long long> first;
    std::vector<long long> second;
    const long long firstOrder = orderWithLines(1, first);
    const long long secondOrder = orderWithLines(1, second);
    // The opening order matters: the list that will be used is the older one, so a detail bound to
    // the latest list would release secondOrder and fail the checks below.
    QWidget* firstList = openList(firstOrder);
    QWidget* secondList = openList(secondOrder);
    Operator op;
    inDetail(firstList, [&](QWidget* detail) {
        EXPECT_EQ(child<QWidget>(detail, "txtOC")->property("text").toString(), QString::number(firstOrder));
        tick(child<Query>(detail, "Q_LoteAbatePreco"), {first[0]});
        click(detail, "btnLiberar");
    });
    EXPECT_EQ(releases(first), 1);
    EXPECT_EQ(itemSituations(firstOrder), "L");
    EXPECT_EQ(itemSituations(secondOrder), "A");
    EXPECT_EQ(listSituation(firstList), Liberado);
    // The second list keeps its waiting text, which shows that neither its data nor its display
    // was touched by the release made from the first.
    EXPECT_EQ(listSituation(secondList), Aguardando);

    // The list created last goes away; the first one keeps working.
    delete secondList;
    inDetail(firstList, [&](QWidget* detail) {
        tick(child<Query>(detail, "Q_LoteAbatePreco"), {first[0]});
        click(detail, "btnExcluirLiberacao");
    });
    EXPECT_EQ(releases(first), 0);
    EXPECT_EQ(listSituation(firstList), Aguardando);
}

// A price typed into the grid's own editor and still open when the tool-bar button (which takes no
// focus) is pressed is the price released, with the six decimals a lot price may carry.
TEST_F(ReleaseTest, APriceStillInTheGridEditorIsReleased) {
    std::vector<long long> lines;
    orderWithLines(1, lines);
    QWidget* list = openList(0);
    Operator op;
    inDetail(list, [&](QWidget* detail) {
        Query* lot = child<Query>(detail, "Q_LoteAbatePreco");
        // The line is ticked and justified but its price stays empty, so the release can only
        // succeed if the value from the open editor reaches the query.
        tick(lot, {lines[0], QVariant()});
        auto* view = child<GridBandedTableView>(detail, "grdPrecoLoteDBBandedTableView1");
        // The view also has group rows, so a record's index in the query is not its row in the
        // view; rowOfRecord translates it before the cell gets the focus.
        view->focusCell(view->dataController().rowOfRecord(lot->currentIndex()),
                        view->columnByFieldName(QStringLiteral("PRECO_LIBERADO")));
        ASSERT_TRUE(view->showEditor());
        // Typed key by key, so the editor's own rule on decimals applies.
        QTest::keyClicks(view->activeEditor(), QStringLiteral("345,123456"));
        click(detail, "btnLiberar");
        // Pressing the command must have closed the editor and taken over its value; an editor
        // still open would mean that the release ran on the old content.
        EXPECT_FALSE(view->isEditing());
    });
    EXPECT_EQ(op.texts(), std::vector<std::string>{ConfirmaLiberacao});
    EXPECT_EQ(
        number("select preco_liberado from orvan_pec.lote_abate_preco_liberado where id_lote_abate_preco = " +
               std::to_string(lines[0])),
        345.123456);
}

// A delete the database refuses undoes the deletes before it; the grid is reloaded without ticks and
// the situation, recomputed from the unchanged data, stays.
TEST_F(ReleaseTest, AFailingDeleteRollsBackTheRemoval) {
    std::vector<long long> lines;
    const long long order = orderWithLines(2, lines);
    for (long long line : lines)
        rows().addRelease({.linha = line});
    // addRelease writes only the release rows and the item was created as "A", so the situation
    // that belongs to two released lines is set by hand.
    host.execute("update orvan_pec.item_ordem_compra_gado set situacao = 'L'");
    // The trigger is written in SQLite's dialect and goes in through rows(), on the underlying
    // table name. It aborts only the delete of the second line, and the lines are ticked in the
    // same order, so the first delete has something to roll back.
    rows().execute("CREATE TRIGGER recusa_exclusao BEFORE DELETE ON ORVAN_PEC__LOTE_ABATE_PRECO_LIBERADO "
                   "WHEN OLD.ID_LOTE_ABATE_PRECO = " +
                   std::to_string(lines[1]) + " BEGIN SELECT RAISE(ABORT, 'exclusao recusada'); END;");
    QWidget* list = openList(order);
    Operator op;
    inDetail(list, [&](QWidget* detail) {
        Query* lot = child<Query>(detail, "Q_LoteAbatePreco");
        for (long long line : lines)
            tick(lot, {line});
        click(detail, "btnExcluirLiberacao");
        for (lot->first(); !lot->eof(); lot->next())
            EXPECT_EQ(lot->fieldByName(QStringLiteral("SELECIONADO")).asInteger(), 0)
                << "reloaded without ticks";
    });
    ASSERT_EQ(op.texts().size(), 2u);
    EXPECT_EQ(op.texts()[1].rfind("Erro ", 0), 0u) << op.texts()[1];
    // The trigger's own text has to reach the operator, which proves that the box reports this
    // refusal and not some other error.
    EXPECT_NE(op.texts()[1].find("exclusao recusada"), std::string::npos) << op.texts()[1];
    EXPECT_EQ(releases(lines), 2) << "the first delete is rolled back";
    EXPECT_EQ(itemSituations(order), "L");
    EXPECT_EQ(listSituation(list), Liberado);
}

TEST_F(ReleaseTest, MessageBoxesSpeakPortuguese) {
    std::vector<long long> lines;
    orderWithLines(1, lines);
    QWidget* list = openList(0);
    Operator op;
    // Nothing is ticked, so one press produces both kinds of box: first the confirmation with two
    // buttons, then the selection warning with one.
    inDetail(list, [&](QWidget* detail) { click(detail, "btnLiberar"); });
    ASSERT_EQ(op.buttons().size(), 2u);
    // Each caption is searched for on its own because the order of a message box's buttons depends
    // on the platform's style; "Sim/Não" and "Não/Sim" both pass.
    for (const char* caption : {"Sim", "Não"})
        EXPECT_NE(op.buttons()[0].find(caption), std::string::npos) << op.buttons()[0];
    EXPECT_EQ(op.buttons()[1], "OK");
}

// Negotiation mode: the quota items of the order are released and their releases removed.
class NegotiationTest : public ReleaseTest {
protected:
    // The base set-up comes first because rows() and the session are used straight afterwards.
    // Company 2 has utilizaLiberacaoPreco 0, which puts its orders in negotiation mode.
    void SetUp() override {
        ReleaseTest::SetUp();
        setCompany(2);
        order = rows().addOrder({.empresa = 2});
        // The two items differ in species on purpose: a quota release is tied to order and
        // species, not to the item's key, so each item can have a release of its own.
        boi = rows().addItem(
            {.ordem = order, .especie = suite_db::ref::especieBoi, .valorArroba = 300.0, .situacao = "A"});
        vaca = rows().addItem({.ordem = order,
                               .especie = suite_db::ref::especieVaca,
                               .formaPagamento = "PR",
                               .valorArroba = 280.0,
                               .situacao = "A"});
    }

    // Ticks an item and types its price and note into the item grid's query.
    static void tickItem(Query* items, long long item, const QVariant& preco, const QVariant& nota) {
        // As in tick(), a failed assertion leaves just this helper. The note's field is named
        // differently here from the one in the lot query.
        ASSERT_TRUE(items->locate(QStringLiteral("ID_ITEM_ORDEM_COMPRA_GADO"), static_cast<double>(item)));
        items->edit();
        items->fieldByName(QStringLiteral("SELECIONADO")).setValue(1);
        items->fieldByName(QStringLiteral("PRECO_LIBERADO")).setValue(preco);
        items->fieldByName(QStringLiteral("JUSTIFICATIVA_LIBERACAO")).setValue(nota);
        items->post();
    }

    // Per item in key order: its price, its situation and its release (price before, price after).
    std::string stored() {
        // The (+) marks are Oracle's outer join, so an item without a release still yields a row,
        // with nulls printed as "~". Untouched data reads "300 A ~ ~ ~ | 280 A ~ ~ ~ | ".
        // row.rows.at(0) throws if the item itself is missing.
        std::string text;
        for (long long item : {boi, vaca}) {
            const auto row = host.fetchAll("select i.valor_arroba, i.situacao, l.valor_arroba_anterior, "
                                           "l.valor_arroba_liberado, l.justificativa from "
                                           "orvan_pec.item_ordem_compra_gado i, orvan_pec.liberacao_cota l "
                                           "where l.id_ordem_compra_gado(+) = i.id_ordem_compra_gado and "
                                           "l.id_especie_gado(+) = i.id_especie_gado and "
                                           "i.id_item_ordem_compra_gado = " +
                                           std::to_string(item));
            for (const engine::Value& value : row.rows.at(0))
                text += (value.isNull() ? std::string("~") : value.text()) + " ";
            text += "| ";
        }
        return text;
    }

    // Keys filled in by SetUp. boi is inserted before vaca, and stored() relies on that order for
    // its text.
    long long order = 0;
    long long boi = 0;
    long long vaca = 0;
};

TEST_F(NegotiationTest, ReleaseBothItemsThenRemoveOne) {
    QWidget* list = openList(order);
    {
        Operator op;
        inDetail(list, [&](QWidget* detail) {
            EXPECT_FALSE(child<QGroupBox>(detail, "gbPrecoLote")->isVisible());
            EXPECT_TRUE(child<QWidget>(detail, "btnLiberar")->isEnabled());
            Query* items = child<Query>(detail, "Q_Itens");
            tickItem(items, boi, 310.5, QStringLiteral("acima da cota"));
            tickItem(items, vaca, 290.0, QStringLiteral("  "));
            click(detail, "btnLiberar");
            EXPECT_FALSE(child<QWidget>(detail, "btnLiberar")->isEnabled()) << "nothing awaits a release now";
        });
        EXPECT_EQ(op.texts(), std::vector<std::string>{ConfirmaLiberacao});
    }
    // Unlike a lot release, which records 0 as the previous price, this one overwrites the item's
    // price and keeps the old one: 300 becomes 310.5 with 300 stored beside it. The four spaces
    // after the last 290 are a separator, the two typed blanks and another separator.
    EXPECT_EQ(stored(), "310.5 L 300 310.5 acima da cota | 290 L 280 290    | ");
    EXPECT_EQ(listSituation(list), Liberado);

    Operator removal;
    inDetail(list, [&](QWidget* detail) {
        // Price and note are cleared and the removal still goes through with only its
        // confirmation, so it does not apply the checks that a release does.
        tickItem(child<Query>(detail, "Q_Itens"), vaca, QVariant(), QVariant());
        click(detail, "btnExcluirLiberacao");
        EXPECT_TRUE(child<QWidget>(detail, "btnLiberar")->isEnabled());
    });
    EXPECT_EQ(removal.texts(), std::vector<std::string>{ConfirmaExclusao});
    EXPECT_EQ(stored(), "310.5 L 300 310.5 acima da cota | 280 A ~ ~ ~ | ")
        << "the price before the release is back";
    EXPECT_EQ(listSituation(list), Aguardando);
}

// A ticked item without a release is left as it is by the removal: an item within its quota keeps its
// "L" and its price; with no ticked item that has a release the operator is told to select one.
TEST_F(NegotiationTest, RemovalLeavesAnItemWithoutAReleaseAlone) {
    struct Case {
        const char* what;
        std::vector<long long> ticked;
        std::vector<std::string> messages;
        std::string stored;
        std::string situation;
    };
    // In the first case vaca has no release, so nothing changes and the selection message appears.
    // In the second, boi returns from 310 to 300 and to "A", while vaca keeps 280 and "L"; that
    // single "A" turns the order's situation back to waiting.
    const Case cases[] = {
        {"only the item without a release",
         {vaca},
         {ConfirmaExclusao, Selecione},
         "310 L 300 310 Cota do dia superada | 280 L ~ ~ ~ | ",
         Liberado},
        {"beside an item with a release",
         {boi, vaca},
         {ConfirmaExclusao},
         "300 A ~ ~ ~ | 280 L ~ ~ ~ | ",
         Aguardando},
    };
    for (const Case& c : cases) {
        // Both cases share the order created in SetUp, so the starting state is rebuilt each time;
        // the second case would otherwise begin with whatever the first one left.
        host.execute("delete orvan_pec.liberacao_cota where 1 = 1");
        rows().addQuotaRelease({.ordem = order, .especie = suite_db::ref::especieBoi});
        // addQuotaRelease stores only the release, so the item is brought in line with it by hand:
        // the released price of 310 and the situation "L".
        host.execute("update orvan_pec.item_ordem_compra_gado set valor_arroba = 310, situacao = 'L' "
                     "where id_item_ordem_compra_gado = " +
                     std::to_string(boi));
        host.execute("update orvan_pec.item_ordem_compra_gado set valor_arroba = 280, situacao = 'L' "
                     "where id_item_ordem_compra_gado = " +
                     std::to_string(vaca));
        QWidget* list = openList(order);
        Operator op;
        inDetail(list, [&](QWidget* detail) {
            Query* items = child<Query>(detail, "Q_Itens");
            for (long long item : c.ticked)
                tickItem(items, item, QVariant(), QVariant());
            click(detail, "btnExcluirLiberacao");
        });
        EXPECT_EQ(op.texts(), c.messages) << c.what;
        EXPECT_EQ(stored(), c.stored) << c.what;
        EXPECT_EQ(listSituation(list), c.situation) << c.what;
        delete list;
    }
}

// Nothing of a failed run is stored: the note is checked before the price, and a release that another
// host stored first for the same species fails on the database's unique key.
TEST_F(NegotiationTest, AFailedRunStoresNothing) {
    struct Case {
        const char* what;
        QVariant preco;
        QVariant nota;
        bool releasedBehindTheScreen;
        std::string message;
    };
    // The order of the checks is the reverse of the lot-price mode: with price and note both
    // missing, the note is reported here, while a lot line in that state is told about its price.
    const Case cases[] = {
        {"neither price nor note: the note first", QVariant(), QString(), false,
         "Erro Informe uma Justificativa"},
        {"no price", 0.0, QStringLiteral("nota"), false, "Erro Informe um valor a ser liberado"},
        {"another host released the species", 295.0, QStringLiteral("nota"), true, "Erro ORA-00001"},
    };
    for (const Case& c : cases) {
        QWidget* list = openList(order);
        Operator op;
        inDetail(list, [&](QWidget* detail) {
            Query* items = child<Query>(detail, "Q_Itens");
            // The valid item goes first and the failing one second, so every case has a finished
            // step to undo: the price of boi must read 300 again and not 310.
            tickItem(items, boi, 310.0, QStringLiteral("primeiro"));
            tickItem(items, vaca, c.preco, c.nota);
            // Stored after the ticks and before the command, so the screen still takes the species
            // for unreleased and the conflict only appears when the insert reaches the database.
            if (c.releasedBehindTheScreen)
                rows().addQuotaRelease({.ordem = order, .especie = suite_db::ref::especieVaca});
            click(detail, "btnLiberar");
        });
        // Exactly two texts: the confirmation and the error. No selection message follows, because
        // the first item had already been processed when the second one failed.
        ASSERT_EQ(op.texts().size(), 2u) << c.what;
        EXPECT_EQ(op.texts()[1].rfind(c.message, 0), 0u) << c.what << ": " << op.texts()[1];
        EXPECT_EQ(number("select valor_arroba from orvan_pec.item_ordem_compra_gado where "
                         "id_item_ordem_compra_gado = " +
                         std::to_string(boi)),
                  300.0)
            << c.what << ": the first item is rolled back";
        // Counts only the species of the first item, since in the last case the other host's
        // release for the second species rightly remains.
        EXPECT_EQ(number("select count(*) from orvan_pec.liberacao_cota where id_especie_gado = " +
                         std::to_string(suite_db::ref::especieBoi)),
                  0)
            << c.what;
        // Removes a release left by the other host, so that it cannot collide on the unique key
        // with a later case for the same order.
        host.execute("delete orvan_pec.liberacao_cota where 1 = 1");
        delete list;
    }
}

} // namespace
