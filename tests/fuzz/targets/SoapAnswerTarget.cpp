// The SOAP answer reader, multi-reference values included: the selector picks the operation whose
// answer the rest is read as. A value or a SoapError; nothing else, no leak.
//   selector 0  IVTQCep.ConsultaCep (RPC/encoded array of structures, href references)
//            1  IVTQCep.AS_ApplyUpdates (out parameters)
//            2  WSTransacional.execute (document/literal, repeated elements)
//            3  TesteDocumento.Consulta (derived types, nil)
//            4  a Pedido element alone (every kind of member)
#include "Catalogue.h"
#include "TestTypes.h"
#include "ThrowawayAnswers.h"

#include "platform/soap/Envelope.h"
#include "platform/soap/SoapError.h"

#include <engine/Settings.h>

#include "FuzzInput.h"

#include <cstddef>
#include <cstdint>

using namespace platform::soap;
namespace tt = integration::soap::TestTypes;

namespace {

struct Operation {
    const char* interfaceName;
    const char* name;
};
const Operation operations[] = {
    {"IVTQCep", "ConsultaCep"},
    {"IVTQCep", "AS_ApplyUpdates"},
    {"WSTransacional", "execute"},
    {"TesteDocumento", "Consulta"},
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Settings::instance().set("soap.WSTransacional", "namespace", "http://webservice.pamcard.test/");
    integration::soap::registerCatalogue();
    tt::Initialization();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const FuzzInput input(data, size);
    const QByteArray answer = QByteArray::fromStdString(input.rest());
    try {
        const unsigned choice = input.selector(std::size(operations) + 1);
        if (choice == std::size(operations))
            throwaway::readPedido(answer);
        else
            throwaway::readAnswer(operations[choice].interfaceName, operations[choice].name, answer);
    } catch (const SoapError&) {
    }
    return 0;
}
