#include "release/U_LiberacaoCotaOC.h"

QPointer<TF_LiberacaoCotaOC> F_LiberacaoCotaOC;

TF_LiberacaoCotaOC::TF_LiberacaoCotaOC(QWidget* parent)
    : platform::ui::Form(parent) {
    setObjectName(QStringLiteral("F_LiberacaoCotaOC"));
    setWindowTitle(QStringLiteral("Liberação de Cotas por Ordem de Compra"));
    created();
}
