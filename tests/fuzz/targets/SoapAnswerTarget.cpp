// The SOAP answer reader, multi-reference values included: the selector picks the operation whose
// answer the rest is read as. A value or a SoapError; nothing else, no leak.
//   selector 0  IVTQCep.ConsultaCep (RPC/encoded array of structures, href references)
//            1  IVTQCep.AS_ApplyUpdates (out parameters)
//            2  WSTransacional.execute (document/literal, repeated elements)
//            3  TesteDocumento.Consulta (derived types, nil)
//            4  a Pedido element alone (every kind of member)
#include "Catalogue.h"
#include "TestTypes.h"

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

void readAnswer(const Operation& operation, const QByteArray& answer) {
    const InterfaceRegistration& registration = *InvRegistry().find(QLatin1String(operation.interfaceName));
    const MethodInfo& method = *registration.info->method(QLatin1String(operation.name));
    std::vector<Argument> args;
    for (const ParamInfo& param : method.params)
        args.push_back({param.type, param.type->createSlot()});
    Argument result{method.result, method.result ? method.result->createSlot() : nullptr};
    const auto release = [&] {
        for (Argument& arg : args)
            arg.type->destroySlot(arg.slot);
        if (result.slot)
            result.type->destroySlot(result.slot);
    };
    try {
        readResponse(answer, registration, method, args, result);
    } catch (...) {
        release();
        throw;
    }
    release();
}

void readPedido(const QByteArray& element) {
    tt::Pedido* pedido = nullptr;
    try {
        readElement(element, tt::Pedido::staticTypeInfo(), &pedido);
    } catch (...) {
        clearSlot(tt::Pedido::staticTypeInfo(), &pedido);
        throw;
    }
    clearSlot(tt::Pedido::staticTypeInfo(), &pedido);
}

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
            readPedido(answer);
        else
            readAnswer(operations[choice], answer);
    } catch (const SoapError&) {
    }
    return 0;
}
