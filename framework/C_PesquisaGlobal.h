#pragma once

#include "framework/C_PesquisaGlobalBase.h"

#include <orvan/pesquisa.h>

#include <QPointer>
#include <QVariantList>

class QLabel;
class QLineEdit;
class QRadioButton;

// The oldest search dialog: the caller writes the statement into Query itself (with the text
// parameter :WordSearch as a LIKE pattern when the search is wanted), sets ResultField and WordSearch
// and calls Open. A title click sorts by the column, toggling ascending and descending.
class TF_PesquisaGlobal : public TF_PesquisaGlobalBase, public orvan::PesquisaGlobal {
    Q_OBJECT
public:
    TF_PesquisaGlobal();

    int ResultField = 1;     // counting from 1
    bool WordSearch = false; // show the search controls

    QVariant Open() override;
    QVariant GetResults(int index) override;

    void setSql(const QStringList& lines) override;
    void setResultField(int position) override { ResultField = position; }
    void setWordSearch(bool shown) override { WordSearch = shown; }
    void setCaption(const QString& caption) override { TF_PesquisaGlobalBase::setCaption(caption); }

    // The title click: re-sorts the query behind the grid by the column, ascending then descending.
    void OrdenaPorColuna(platform::controls::DBGrid* grid, const QString& fieldName);

    QLabel* Label1;
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QRadioButton* RadioButton3;
    QLineEdit* Word_Search;
    platform::controls::SpeedButton* B_Pesquisa;

public slots:
    void B_PesquisaClick();

protected:
    void formShow() override;

private:
    void setWordSearchParam();
    QVariantList Results;
};

extern QPointer<TF_PesquisaGlobal> F_PesquisaGlobal;
