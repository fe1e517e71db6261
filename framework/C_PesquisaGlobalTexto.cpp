/*
 * Builds and rewrites the SQL text of the searches as plain string work, without a query or a
 * widget. composedStatement lays down the two marker lines, and replaceCondition and replaceOrder
 * later find them again to swap the part that follows each. searchCondition makes the line that
 * goes in between, using Predicado for the comparison and literal for the quoting.
 * ordenaPorColunaTexto works without markers and looks for the SQL keywords instead.
 */
#include "framework/C_PesquisaGlobalTexto.h"

#include "platform/core/Exception.h"

namespace pesquisa {

namespace {

// These words are both the entries shown in the lists and the values Predicado compares with, so
// list and comparison cannot drift apart.
const QString Contendo = QStringLiteral("Contendo");
const QString Iniciado = QStringLiteral("Iniciado");
const QString Finalizado = QStringLiteral("Finalizado");

QStringList comparacoes() {
    return {QStringLiteral("="), QStringLiteral("<"),  QStringLiteral("<="),
            QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<>")};
}

// The old dialog's text is its lines each followed by a line break of two characters, as the
// rewrite drops "the last two characters" to lose the final break.
const QString QuebraDeLinha = QStringLiteral("\r\n");

} // namespace

// The order matters because default operators are given by position: 1 is Contendo here but
// Iniciado in operadoresPesquisaGlobal5, while 4 is "=" in both.
QStringList operadoresPesquisaGlobal2() {
    return QStringList{Contendo, Iniciado, Finalizado} + comparacoes();
}

QStringList operadoresPesquisaGlobal5() {
    return QStringList{Iniciado, Finalizado, Contendo} + comparacoes();
}

// Accented letters stay as they are: "ação1" becomes "AçãO1".
QString maiusculasAscii(const QString& text) {
    QString result = text;
    for (QChar& c : result)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    return result;
}

QString minusculasAscii(const QString& text) {
    QString result = text;
    for (QChar& c : result)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() - u'A' + u'a');
    return result;
}

QString nomeEntreAspas(const QString& name) {
    QString doubled = name;
    doubled.replace(u'"', QStringLiteral("\"\""));
    return u'"' + doubled + u'"';
}

// D'Oeste becomes 'D''Oeste', so a quote in the value cannot end the literal early.
QString literal(const QString& value) {
    QString doubled = value.trimmed();
    doubled.replace(u'\'', QStringLiteral("''"));
    return u'\'' + doubled + u'\'';
}

QString Predicado(const QString& operador, const QString& valor) {
    // Trimmed before the percent signs go on, because the trim in literal cannot reach blanks
    // inside them: " boi " with Contendo gives LIKE '%boi%' and not '% boi %'.
    const QString value = valor.trimmed();
    if (operador == Contendo)
        return QStringLiteral("LIKE ") + literal(u'%' + value + u'%') + u' ';
    if (operador == Iniciado)
        return QStringLiteral("LIKE ") + literal(value + u'%') + u' ';
    if (operador == Finalizado)
        return QStringLiteral("LIKE ") + literal(u'%' + value) + u' ';
    if (!comparacoes().contains(operador))
        throw platform::Exception("Predicado: unknown search operator \"" + operador.toStdString() + "\"");
    return operador + u' ' + literal(value) + u' ';
}

QStringList composedStatement(const QString& sql, const QString& orderLine) {
    QStringList lines{QStringLiteral("SELECT * FROM ("), sql, QStringLiteral(")"), MarcadorWhere,
                      MarcadorOrderBy};
    if (!orderLine.isEmpty())
        lines << orderLine;
    return lines;
}

// Searching from the end finds the marker after the caller's statement even when that statement
// contains the same text.
int lastLineHolding(const QStringList& lines, const QString& text) {
    for (int i = static_cast<int>(lines.size()) - 1; i >= 0; --i)
        if (lines.at(i).contains(text))
            return i + 1;
    return 0;
}

// Column NOME, Contendo, "boi" and Maiusculas give WHERE Upper("NOME") LIKE '%BOI%' with a blank
// at the end.
QString searchCondition(const QString& column, const QString& operador, const QString& text, ModoCaixa modo) {
    QString expression = nomeEntreAspas(column);
    QString value = text;
    switch (modo) {
    case ModoCaixa::Maiusculas:
        value = maiusculasAscii(text);
        expression = QStringLiteral("Upper(") + expression + u')';
        break;
    case ModoCaixa::Minusculas:
        value = minusculasAscii(text);
        expression = QStringLiteral("Lower(") + expression + u')';
        break;
    case ModoCaixa::Identico:
        break;
    }
    return QStringLiteral("WHERE ") + expression + u' ' + Predicado(operador, value);
}

void replaceCondition(QStringList& lines, const QString& condition) {
    int where = lastLineHolding(lines, MarcadorWhere);
    const int order = lastLineHolding(lines, MarcadorOrderBy);
    // A statement without its WHERE marker gets the condition just before the order.
    if (where == 0)
        where = order > 0 ? order : static_cast<int>(lines.size()) + 1;
    // Without an ORDER BY marker at or after the WHERE position, the old condition reaches to the
    // last line.
    const int end = order >= where ? order : static_cast<int>(lines.size()) + 1;
    // Each removal moves the next line up to the same index. A fresh statement has its markers at
    // 4 and 5, so one line goes; after a first search they are at 4 and 6, so the marker and the
    // old condition go.
    for (int line = where; line < end; ++line)
        lines.removeAt(where - 1);
    // Both inserts use the same index, so the condition goes in first and the marker then pushes
    // it down one line.
    lines.insert(where - 1, condition);
    lines.insert(where - 1, MarcadorWhere);
}

// The condition lies before the ORDER BY marker and so survives. Without that marker nothing is
// erased and the order is added at the end.
void replaceOrder(QStringList& lines, const QString& fieldName) {
    const int order = lastLineHolding(lines, MarcadorOrderBy);
    if (order > 0)
        lines.erase(lines.begin() + (order - 1), lines.end());
    lines << MarcadorOrderBy << QStringLiteral("ORDER BY ") + nomeEntreAspas(fieldName);
}

QStringList ordenaPorColunaTexto(const QStringList& lines, const QString& fieldName) {
    QString text;
    for (const QString& line : lines)
        text += line + QuebraDeLinha;
    const QString lower = text.toLower();
    // Positions counting from 1, 0 when absent, as the rewrite was written.
    const int w = static_cast<int>(lower.indexOf(QStringLiteral("where"))) + 1;
    const int o = static_cast<int>(lower.indexOf(QStringLiteral("order by"))) + 1;
    const int length = static_cast<int>(text.size());
    // Characters from position first to position last, both counting from 1 and included.
    const auto span = [&text](int first, int last) {
        return last < first ? QString() : text.mid(first - 1, last - first + 1);
    };

    QString head = text;
    QString condition;
    QString oldOrder;
    if (w > 0 && o == 0) {
        // "where" and the one character after it make 6, and length - 2 leaves out the final line
        // break. In "select a from t where x = 1" w is 17, so the condition starts at 23 with "x =
        // 1".
        condition = span(w + 6, length - 2);
        head = span(1, w - 1);
    } else if (o > 0 && w == 0) {
        // "order by" with the character after it makes 9.
        oldOrder = span(o + 9, length - 2);
        head = span(1, o - 1);
    } else if (w > 0 && o > 0) {
        condition = span(w + 6, o - 1);
        oldOrder = span(o + 9, length - 2);
        head = span(1, w - 1);
    }

    const QString quoted = nomeEntreAspas(fieldName);
    QString result = head;
    if (!condition.trimmed().isEmpty())
        result += QStringLiteral(" where ") + condition.trimmed();
    const QString ascending = QStringLiteral(" ASC /* ORDER ASC */");
    // The direction comment left by the previous click is the only memory of the toggle. A first
    // click on NOME writes ASC, the second finds that exact text and writes DESC, the third does
    // not find it and writes ASC again.
    const QString direction = text.contains(QStringLiteral(" order by ") + quoted + ascending)
                                  ? QStringLiteral(" DESC /* ORDER DESC */")
                                  : ascending;
    if (oldOrder != quoted)
        result += QStringLiteral(" order by ") + quoted + direction;
    return result.split(QuebraDeLinha);
}

} // namespace pesquisa
