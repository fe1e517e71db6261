#pragma once

#include "TestTypes.h"

#include "platform/soap/Envelope.h"
#include "platform/soap/Registries.h"

#include <vector>

// Reading answers only to see whether they read: the values go as soon as they are read, and on an
// error too, so that a leak checker sees every one of them freed.
namespace throwaway {

// The answer to one registered operation, into slots made for it and freed again.
inline void readAnswer(const char* interfaceName, const char* operation, const QByteArray& answer) {
    using namespace platform::soap;
    const InterfaceRegistration& registration = *InvRegistry().find(QLatin1String(interfaceName));
    const MethodInfo& method = *registration.info->method(QLatin1String(operation));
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

// A Pedido element alone, the message type with every kind of member.
inline void readPedido(const QByteArray& element) {
    namespace tt = integration::soap::TestTypes;
    tt::Pedido* pedido = nullptr;
    try {
        platform::soap::readElement(element, tt::Pedido::staticTypeInfo(), &pedido);
    } catch (...) {
        clearSlot(tt::Pedido::staticTypeInfo(), &pedido);
        throw;
    }
    clearSlot(tt::Pedido::staticTypeInfo(), &pedido);
}

} // namespace throwaway
