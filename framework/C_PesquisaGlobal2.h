#pragma once

#include "framework/C_PesquisaGlobalComposta.h"

#include <orvan/pesquisa.h>

#include <QPointer>

// The search dialog that wraps the caller's statement (SELECT * FROM (...) with marker lines for the
// condition and the order); the search button sits in the search area.
class TF_PesquisaGlobal2 : public TF_PesquisaGlobalComposta, public orvan::PesquisaGlobal2 {
    Q_OBJECT
public:
    TF_PesquisaGlobal2();

    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                  orvan::pgStyle Style) override;
    QString Predicado(const QString& operador, const QString& valor) const override;
    void setCaption(const QString& caption) override { TF_PesquisaGlobalBase::setCaption(caption); }

    platform::controls::SpeedButton* B_Pesquisa;

public slots:
    void B_PesquisaClick();

protected:
    void formShow() override;
};

extern QPointer<TF_PesquisaGlobal2> F_PesquisaGlobal2;
