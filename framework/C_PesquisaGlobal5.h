#pragma once

#include "framework/C_PesquisaGlobalComposta.h"

#include <orvan/pesquisa.h>

#include <QPointer>

// The search dialog that wraps the caller's statement, with the search button B_Localiza in the tool
// bar, an optional starting order, a hidden ROWID column and a search that confirms by itself when it
// leaves exactly one row.
namespace platform::data {
class Query;
}

class TF_PesquisaGlobal5 : public TF_PesquisaGlobalComposta, public orvan::PesquisaGlobal5 {
    Q_OBJECT
public:
    TF_PesquisaGlobal5();

    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                  orvan::pgStyle Style, const QString& OrderField) override;
    QString Predicado(const QString& operador, const QString& valor) const override;
    void setCaption(const QString& caption) override { TF_PesquisaGlobalBase::setCaption(caption); }

    platform::controls::SpeedButton* B_Localiza;

public slots:
    void B_LocalizaClick();

protected:
    void formShow() override;

private:
    bool m_withSearch = false;
};

// Ends the command that started a search once the search has found more than one row; the dialog
// stays open on the first row. Shared with the multi-select dialog, which stops the same way.
void confirmaSeUnicaLinha(platform::data::Query& query, const std::function<void()>& confirm);

extern QPointer<TF_PesquisaGlobal5> F_PesquisaGlobal5;
