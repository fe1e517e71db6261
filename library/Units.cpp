#include "library/Units.h"

#include "Catalogue.h"
#include "integration/json/UMapeamentoDadosParaJSON.h"
#include "integration/json/U_MapeamentoDadosPlugBoleto.h"

#include <QtGlobal>

#include <exception>

namespace orvan::library {

void runUnitLoadSteps() noexcept {
    try {
        // The SOAP proxy units register in the catalogue's load order; then the mapping tables are
        // built, the boleto unit first.
        integration::soap::registerCatalogue();
        integration::json::U_MapeamentoDadosPlugBoleto_Initialization();
        integration::json::UMapeamentoDadosParaJSON_Initialization();
    } catch (const std::exception& error) {
        qCritical("orvan_liberacao: an integration unit failed to load: %s", error.what());
    }
}

void runUnitUnloadSteps() noexcept {
    // The SOAP registrations stay with the process; only the mapping tables are released.
    integration::json::UMapeamentoDadosParaJSON_Finalization();
    integration::json::U_MapeamentoDadosPlugBoleto_Finalization();
}

} // namespace orvan::library
