#pragma once

#include "integration/json/StringList.h"

namespace integration::json {

// The unit's tables, built at load and released at unload; nothing else changes them.
extern StringList* MapeamentoEscalaAbate;
extern StringList* MapeamentoNotaFiscalProdutor;
extern StringList* MapeamentoClassificacaoCarcaca;
extern StringList* MapeamentoAtualizaPeso;
extern StringList* MapeamentoPesoSemLote;
extern StringList* MapeamentoCancelaPeso;
extern StringList* MapeamentoLoteFornecedor;
extern StringList* MapeamentoSolicitaCodigoBarras;

void UMapeamentoDadosParaJSON_Initialization();
void UMapeamentoDadosParaJSON_Finalization() noexcept;

} // namespace integration::json
