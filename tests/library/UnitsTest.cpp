/*
 * Runs the integration units' load steps once, checks the registries and mapping tables they fill,
 * then runs the unload steps and checks what remains. The tables are global pointers that the load
 * sets and the unload clears, while the registries are read through accessor functions.
 */
#include "library/Units.h"

#include "Catalogue.h"

#include "integration/json/UMapeamentoDadosParaJSON.h"
#include "integration/json/U_MapeamentoDadosPlugBoleto.h"
#include "platform/soap/Registries.h"

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
// GCC defines __SANITIZE_ADDRESS__ when building with the address sanitizer; in other builds the
// leak check at the end of the test is left out.
#define ORVAN_LEAK_CHECK 1
#endif

using namespace integration::json;

namespace {

// The integration units' load and unload steps exactly as the plug-in runs them: the SOAP catalogue
// registers, the boleto tables and then the traceability tables are built, and unload frees the
// tables while the registrations stay with the process.
TEST(UnitLoadSteps, RegisterTheCatalogueBuildTheTablesAndFreeThemAtUnload) {
    orvan::library::runUnitLoadSteps();

    const auto interfaces = platform::soap::InvRegistry().interfaces();
    // This has to be an ASSERT, because front() and back() below are undefined on an empty list.
    // The two names pin the order of registration as well as its extent.
    ASSERT_EQ(interfaces.size(), 15u);
    EXPECT_STREQ(interfaces.front()->info->name, "IVTQCep");
    EXPECT_STREQ(interfaces.back()->info->name, "ATMWebSvrPortType");
    // The expected number of types is summed from the catalogue itself, so only the interface
    // count is a fixed number to update.
    std::size_t unitTypes = 0;
    for (const platform::soap::UnitInfo* unit : integration::soap::catalogueUnits())
        unitTypes += unit->types.size();
    EXPECT_EQ(platform::soap::RemClassRegistry().types().size(), unitTypes);

    const struct {
        // Holds the address of the global pointer, not its value, so that the same array sees the
        // null written by the unload.
        StringList* const* table;
        int entries;
    } tables[] = {
        {&MapeamentoTitulo, 58},
        {&MapeamentoImpressao, 1},
        {&MapeamentoCedente, 11},
        {&MapeamentoConta, 10},
        {&MapeamentoConvenio, 15},
        {&MapeamentoEscalaAbate, 36},
        {&MapeamentoNotaFiscalProdutor, 3},
        {&MapeamentoClassificacaoCarcaca, 23},
        {&MapeamentoAtualizaPeso, 5},
        {&MapeamentoPesoSemLote, 4},
        {&MapeamentoCancelaPeso, 4},
        {&MapeamentoLoteFornecedor, 8},
        {&MapeamentoSolicitaCodigoBarras, 4},
    };
    for (const auto& t : tables) {
        // Stops the test here, since the next line dereferences the table.
        ASSERT_NE(*t.table, nullptr);
        EXPECT_EQ((*t.table)->count(), t.entries);
    }

    orvan::library::runUnitUnloadSteps();
    for (const auto& t : tables)
        EXPECT_EQ(*t.table, nullptr);
    EXPECT_EQ(platform::soap::InvRegistry().interfaces().size(), 15u);
#ifdef ORVAN_LEAK_CHECK
    // The recoverable check returns nonzero on a leak instead of ending the process. It has to
    // follow the unload, which frees the tables.
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "the unload left objects of the load behind";
#endif
}

} // namespace
