#pragma once

#include <QString>
#include <QStringList>

// The statement texts of the search dialogs, apart from any widget: the composed statement with its
// marker lines, the search condition, the title-click order and the old dialog's OrdenaPorColuna
// rewrite. A search value only ever becomes the content of one string literal.
namespace pesquisa {

inline const QString MarcadorWhere = QStringLiteral("/* Clausula WHERE */");
inline const QString MarcadorOrderBy = QStringLiteral("/* Clausula ORDER BY */");

enum class ModoCaixa { Maiusculas, Minusculas, Identico };

// The operator lists, each in its dialog's order.
QStringList operadoresPesquisaGlobal2();
QStringList operadoresPesquisaGlobal5();

// Only the letters a to z (A to Z) change, as the suite's search has always done.
QString maiusculasAscii(const QString& text);
QString minusculasAscii(const QString& text);

// A name in double quotes, with a double quote inside it doubled.
QString nomeEntreAspas(const QString& name);
// The value trimmed and enclosed in single quotes, every single quote inside it doubled.
QString literal(const QString& value);

// The comparison that follows the column: "LIKE '%v%' ", "= 'v' " ... An operator outside the
// dialogs' lists is refused (platform::Exception): it would be pasted into the statement as it is.
QString Predicado(const QString& operador, const QString& valor);

// "SELECT * FROM (", the statement, ")", the WHERE marker, the ORDER BY marker and, if given, the
// order line.
QStringList composedStatement(const QString& sql, const QString& orderLine = QString());

// The last line (counting from 1) that holds the text; 0 if none.
int lastLineHolding(const QStringList& lines, const QString& text);

// The search condition line: WHERE, the column expression for the case mode and the comparison.
QString searchCondition(const QString& column, const QString& operador, const QString& text, ModoCaixa modo);
// Replaces the old condition (from the WHERE marker up to the ORDER BY marker) by the new one.
void replaceCondition(QStringList& lines, const QString& condition);
// Replaces everything from the ORDER BY marker on by the marker and an ascending order on the field.
void replaceOrder(QStringList& lines, const QString& fieldName);

// The statement lines of the old dialog's title click (see TF_PesquisaGlobal::OrdenaPorColuna):
// the text rebuilt on one line around an order on the field, toggling ASC and DESC.
QStringList ordenaPorColunaTexto(const QStringList& lines, const QString& fieldName);

} // namespace pesquisa
