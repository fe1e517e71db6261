#include "library/Units.h"

#include "Catalogue.h"
#include "integration/json/UMapeamentoDadosParaJSON.h"
#include "integration/json/U_MapeamentoDadosPlugBoleto.h"

#include <engine/Settings.h>

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QtGlobal>

#include <exception>

// Off unless asked for ("orvan.load.debug=true"): the load benchmark reads the catalogue's share of
// the load from here, measured inside the very load it times.
Q_LOGGING_CATEGORY(lcLoad, "orvan.load", QtWarningMsg)

namespace orvan::library {

void runUnitLoadSteps() noexcept {
    try {
        // Services that publish their own namespace take it from the settings file, which must be
        // read before they register (instance() reads the file the environment names). A refused
        // file leaves those namespaces empty; the units still register.
        engine::Settings::instance();
    } catch (const std::exception& error) {
        qCritical("orvan_liberacao: the settings could not be read: %s", error.what());
    }
    try {
        // The SOAP proxy units register in the catalogue's load order; then the mapping tables are
        // built, the boleto unit first.
        QElapsedTimer catalogueTime;
        catalogueTime.start();
        integration::soap::registerCatalogue();
        qCDebug(lcLoad, "SOAP catalogue load steps: %lld ns",
                static_cast<long long>(catalogueTime.nsecsElapsed()));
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
