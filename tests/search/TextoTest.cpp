// The statement texts of the search dialogs, apart from the widgets: the condition, the order and the
// old dialog's title-click rewrite.

#include "framework/C_PesquisaGlobalTexto.h"

#include "platform/core/Exception.h"

#include <gtest/gtest.h>

using namespace pesquisa;

// The value becomes a quoted literal with outer spaces dropped and inner quotes doubled, as in
// d'ávila. The three named modes differ in where the % stands, and the comparison signs pass
// through unchanged.
TEST(PesquisaTexto, PredicadoMakesOneLiteralPerOperator) {
    struct Case {
        const char* operador;
        const char* valor;
        const char* expected;
    };
    const Case cases[] = {
        {"Contendo", " silva ", "LIKE '%silva%' "},
        {"Iniciado", "d'ávila", "LIKE 'd''ávila%' "},
        {"Finalizado", "x", "LIKE '%x' "},
        {">=", "15/12/2026", ">= '15/12/2026' "},
        {"<>", "", "<> '' "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Predicado(QString::fromUtf8(c.operador), QString::fromUtf8(c.valor)),
                  QString::fromUtf8(c.expected))
            << c.operador;
    // An operator goes into the statement unquoted, so a text that is not a known operator must
    // throw instead of being copied in.
    EXPECT_THROW(Predicado(QStringLiteral("= 1 or 1 ="), QStringLiteral("x")), platform::Exception);
}

// The column is converted by the database function and the value by the code. The value's accented
// letters keep their case: joão becomes JOãO and JOÃO becomes joÃo.
TEST(PesquisaTexto, CaseModesConvertOnlyPlainLetters) {
    EXPECT_EQ(searchCondition(QStringLiteral("NOME"), QStringLiteral("Contendo"), QStringLiteral("joão"),
                              ModoCaixa::Maiusculas),
              QStringLiteral("WHERE Upper(\"NOME\") LIKE '%JOãO%' "));
    EXPECT_EQ(searchCondition(QStringLiteral("NOME"), QStringLiteral("="), QStringLiteral("JOÃO"),
                              ModoCaixa::Minusculas),
              QStringLiteral("WHERE Lower(\"NOME\") = 'joÃo' "));
    // The identical mode uses no function and leaves the value as it is. The quote inside the
    // column name is doubled, since the name stands between double quotes.
    EXPECT_EQ(searchCondition(QStringLiteral("A\"B"), QStringLiteral("="), QStringLiteral("Xy"),
                              ModoCaixa::Identico),
              QStringLiteral("WHERE \"A\"\"B\" = 'Xy' "));
}

TEST(PesquisaTexto, ConditionAndOrderReplaceTheirOwnLines) {
    QStringList lines = composedStatement(QStringLiteral("select * from t"));
    // The order is set before the condition to show that the sequence of calls does not matter:
    // each text lands below its own marker.
    replaceOrder(lines, QStringLiteral("NOME"));
    replaceCondition(lines, QStringLiteral("WHERE a"));
    // The second condition takes the place of the first, so repeated searches do not pile up WHERE
    // lines.
    replaceCondition(lines, QStringLiteral("WHERE b"));
    EXPECT_EQ(lines, (QStringList{QStringLiteral("SELECT * FROM ("), QStringLiteral("select * from t"),
                                  QStringLiteral(")"), MarcadorWhere, QStringLiteral("WHERE b"),
                                  MarcadorOrderBy, QStringLiteral("ORDER BY \"NOME\"")}));
    // A caller's statement that carries a marker text itself: the last one is the dialog's.
    lines = composedStatement(QStringLiteral("select 1 x from dual /* Clausula WHERE */"),
                              QStringLiteral("ORDER BY \"X\""));
    // The new condition must go below the marker after the closing bracket. Placed after the
    // caller's own marker text, it would end up inside the sub-query.
    replaceCondition(lines, QStringLiteral("WHERE c"));
    // The first line, the opening of the outer SELECT, is left out of the comparison.
    EXPECT_EQ(lines.mid(1), (QStringList{QStringLiteral("select 1 x from dual /* Clausula WHERE */"),
                                         QStringLiteral(")"), MarcadorWhere, QStringLiteral("WHERE c"),
                                         MarcadorOrderBy, QStringLiteral("ORDER BY \"X\"")}));
}

TEST(PesquisaTexto, OrdenaPorColunaTogglesAndDropsAPlainOrder) {
    const QStringList original{QStringLiteral("select NOME from T"),
                               QStringLiteral("where NOME like :WordSearch")};
    // With no order yet, one is added to the last line. The comment at its end records the
    // direction, which the next click on the same column reverses.
    const QStringList first = ordenaPorColunaTexto(original, QStringLiteral("NOME"));
    EXPECT_EQ(first.join(u'|'),
              QStringLiteral(
                  "select NOME from T| where NOME like :WordSearch order by \"NOME\" ASC /* ORDER ASC */"));
    // Each call takes the previous result, as successive title clicks do. The old order is
    // replaced, not followed by a second one.
    const QStringList second = ordenaPorColunaTexto(first, QStringLiteral("NOME"));
    EXPECT_TRUE(second.join(u' ').endsWith(QStringLiteral("order by \"NOME\" DESC /* ORDER DESC */")));
    const QStringList third = ordenaPorColunaTexto(second, QStringLiteral("NOME"));
    EXPECT_TRUE(third.join(u' ').endsWith(QStringLiteral("order by \"NOME\" ASC /* ORDER ASC */")));
    // The text passed in is ordered by NOME ascending, so a toggle that ignored the column would
    // give descending here.
    EXPECT_TRUE(ordenaPorColunaTexto(third, QStringLiteral("ID"))
                    .join(u' ')
                    .endsWith(QStringLiteral("order by \"ID\" ASC /* ORDER ASC */")))
        << "another column starts ascending";

    // This order has no direction comment. The call removes it and adds none, which leaves the
    // space that stood before it.
    const QStringList plain{QStringLiteral("select NOME from T order by \"NOME\"")};
    EXPECT_EQ(ordenaPorColunaTexto(plain, QStringLiteral("NOME")),
              QStringList{QStringLiteral("select NOME from T ")});
}
