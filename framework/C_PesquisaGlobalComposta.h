#pragma once

#include "framework/C_PesquisaGlobalBase.h"
#include "framework/C_PesquisaGlobalTexto.h"

class QComboBox;
class QLineEdit;
class QRadioButton;

// The search controls of the dialogs that wrap the caller's statement (column list, operator list,
// search text, case mode) and the edits of the composed statement they make: the search condition
// between the marker lines and the order after them.
class TF_PesquisaGlobalComposta : public TF_PesquisaGlobalBase {
    Q_OBJECT
public:
    QComboBox* ComboBox1; // column
    QComboBox* ComboBox2; // operator
    QLineEdit* Word_Search;
    QRadioButton* RadioMaiuscula;
    QRadioButton* RadioMinuscula;
    QRadioButton* RadioIdentico;

protected:
    using TF_PesquisaGlobalBase::TF_PesquisaGlobalBase;

    // Lays the controls out in Panel1 (two rows, the search button, if any, after the text) and fills
    // the operator list.
    void createSearchControls(const QStringList& operators, QWidget* searchButton = nullptr);
    // The query's column names in result order; the entries at DefaultField and DefaultOperator
    // (counting from 1) selected.
    void fillColumnList(int defaultField, int defaultOperator);
    void selectColumn(int position);

    pesquisa::ModoCaixa modoCaixa() const;
    // Steps shared by every search: the old condition out, the one of the controls in.
    void applySearchCondition();
    // The window takes the focus after the show handling, and the edit's focus-in then drops a
    // selection made before: select again once the activation has been handled.
    void selectAllOnceFocused(QLineEdit* edit);
    // The title click: the search condition stays, the order is ascending on the column.
    void sortByColumn(const QString& fieldName);
};
