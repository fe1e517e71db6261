// The suite's search dialogs, for the suite's screens built on this library: three dialogs that pick
// one row of a statement and a multi-select dialog that returns a list of texts. The library creates
// one instance of each when it loads and every call reuses it; reach them through PesquisasGlobais().
//
//   const orvan::PesquisasGlobais* dialogs = PesquisasGlobais();
//   QVariant id = dialogs->F_PesquisaGlobal5->Open(
//       "select ID_ENTIDADE, NOME from orvan_ven.entidade", 1, 2, 1, orvan::pgWordSearch, "NOME");
//   if (!id.isNull()) ...
//
// Everything runs on the host's UI thread, after DBSync. Open runs a modal loop and returns when the
// operator closes the dialog. Database errors of the pick-a-row dialogs are thrown as
// std::exception; the multi-select dialog reports its own errors to the operator and returns no list.
#ifndef ORVAN_PESQUISA_H
#define ORVAN_PESQUISA_H

#include "orvan/liberacao.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace orvan {

// Whether the search controls are shown.
enum pgStyle { pgSingle, pgWordSearch };

// What the multi-select dialog reads at Open; it goes back to these defaults after every Open.
struct TParametrosPesquisa {
    QString Sql;
    QVariant ResultField = 1;     // multi-select: column returned for each ticked row, counting from 0
    QVariant DefaultField = 2;    // column first offered in the column list, counting from 1
    QVariant DefaultOperator = 3; // operator first offered, counting from 1 (3 is "Contendo")
    QString nomeCampoAtivo;       // the active-flag column (1 active, 0 inactive); empty: ATIVO if present
    pgStyle Style = pgWordSearch; // not read: the search controls are always shown
    bool utilizaMultiplasSelecao = false; // the first column is SEL (0/1) and rows can be ticked
};

// The oldest form: the caller writes the statement, which uses the text parameter :WordSearch as the
// pattern of a LIKE when the search is wanted.
class PesquisaGlobal {
public:
    virtual void setSql(const QStringList& lines) = 0;
    virtual void setResultField(int position) = 0; // counting from 1
    virtual void setWordSearch(bool shown) = 0;
    virtual void setCaption(const QString& caption) = 0;
    virtual QVariant Open() = 0;                // the chosen row's ResultField value; null if cancelled
    virtual QVariant GetResults(int index) = 0; // a column of the last chosen row, counting from 1

protected:
    ~PesquisaGlobal() = default;
};

// The dialogs that wrap the caller's statement. DefaultOperator counts in each dialog's own list:
// TF_PesquisaGlobal2 "Contendo", "Iniciado", "Finalizado", "=", "<", "<=", ">", ">=", "<>";
// TF_PesquisaGlobal5 "Iniciado", "Finalizado", "Contendo", "=", "<", "<=", ">", ">=", "<>".
class PesquisaGlobal2 {
public:
    virtual void setCaption(const QString& caption) = 0;
    virtual QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                          pgStyle Style) = 0;
    // The comparison that follows the column in the search condition; the value is one literal.
    virtual QString Predicado(const QString& operador, const QString& valor) const = 0;

protected:
    ~PesquisaGlobal2() = default;
};

class PesquisaGlobal5 {
public:
    virtual void setCaption(const QString& caption) = 0;
    // OrderField: a column name to order by at the start, or empty.
    virtual QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                          pgStyle Style, const QString& OrderField) = 0;
    virtual QString Predicado(const QString& operador, const QString& valor) const = 0;

protected:
    ~PesquisaGlobal5() = default;
};

class PesquisaGlobal5Report {
public:
    virtual void setCaption(const QString& caption) = 0;
    virtual TParametrosPesquisa& parametrosPesquisa() = 0;
    // The chosen row's texts, or one text per ticked row; no list when cancelled or failed.
    virtual std::optional<QStringList> Open() = 0;
    virtual QString Predicado(const QString& operador, const QString& valor) const = 0;

protected:
    ~PesquisaGlobal5Report() = default;
};

// The four instances; the first three are null after LibExit.
struct PesquisasGlobais {
    PesquisaGlobal* F_PesquisaGlobal;
    PesquisaGlobal2* F_PesquisaGlobal2;
    PesquisaGlobal5* F_PesquisaGlobal5;
    PesquisaGlobal5Report* F_PesquisaGlobal5Report;
};

} // namespace orvan

extern "C" {
// The library's search dialogs; the pointers are refreshed at every call.
ORVAN_ENTRY const orvan::PesquisasGlobais* ORVAN_STDCALL PesquisasGlobais(void);
typedef const orvan::PesquisasGlobais*(ORVAN_STDCALL* PesquisasGlobaisProc)(void);
}

#endif /* ORVAN_PESQUISA_H */
