#pragma once

#include "integration/json/StringList.h"

namespace integration::json {

// The unit's tables, built at load and released at unload; nothing else changes them.
extern StringList* MapeamentoTitulo;
extern StringList* MapeamentoImpressao;
extern StringList* MapeamentoCedente;
extern StringList* MapeamentoConta;
extern StringList* MapeamentoConvenio;

void U_MapeamentoDadosPlugBoleto_Initialization();
void U_MapeamentoDadosPlugBoleto_Finalization() noexcept;

} // namespace integration::json
