#pragma once

#include "platform/ui/Form.h"

#include <QPointer>

// The purchase-order list screen "Liberação de Cotas por Ordem de Compra".
class TF_LiberacaoCotaOC : public platform::ui::Form {
    Q_OBJECT
public:
    explicit TF_LiberacaoCotaOC(QWidget* parent = nullptr);
};

// The list screen of the current Ex_F_LiberacaoCotaOC call; the detail screen reads the list through it.
extern QPointer<TF_LiberacaoCotaOC> F_LiberacaoCotaOC;
