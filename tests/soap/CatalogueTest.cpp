#include "Catalogue.h"

#include "platform/soap/Registries.h"

#include <gtest/gtest.h>

using namespace platform::soap;

namespace {

struct InterfaceCase {
    const char* name;
    int operations;
    const char* style;
    const char* encoding;
    const char* action; // for the operation "Op"
};

struct UnitCase {
    const char* unit;
    std::vector<InterfaceCase> interfaces;
    int classes;
    int otherTypes; // arrays, enumerations, string types
};

// The units of the catalogue in load order, with what each registers.
const std::vector<UnitCase>& expectedUnits() {
    static const std::vector<UnitCase> units{
        {"WS_CEP", {{"IVTQCep", 9, "rpc", "utf-8", "urn:U_VTQ-IVTQCep#Op"}}, 1, 1},
        {"WSIntegracaoSafeTrace", {{"LeitorCarnesWS", 1, "document", "UTF-8", ""}}, 0, 0},
        {"InvoiceCareServices1",
         {{"InvoiceCareServicesSoap", 2, "document", "utf-8", "http://tempuri.org/Op"}},
         0,
         2},
        {"WS_MDE", {{"IVTQ", 9, "rpc", "utf-8", "urn:U_VTQ-IVTQ#Op"}}, 1, 1},
        {"U_RoterizacaoVisilogWS",
         {{"VisiLog_Rotas_PRO_WSSoap", 3, "document", "utf-8", "http://tempuri.org/Op"}},
         0,
         0},
        {"WS_PamCard", {{"WSTransacional", 1, "document", "", ""}}, 2, 1},
        {"U_AverbacaoSeguroATM", {{"ATMWebSvrPortType", 7, "rpc", "ISO-8859-1", "urn:ATMWebSvr#Op"}}, 0, 0},
    };
    return units;
}

TEST(SoapCatalogue, UnitsInterfacesOperationsAndTypesInLoadOrder) {
    const auto& units = integration::soap::catalogueUnits();
    const auto& expected = expectedUnits();
    ASSERT_EQ(units.size(), expected.size());
    std::vector<QString> registeredOrder;
    for (const InterfaceRegistration* registration : InvRegistry().interfaces())
        registeredOrder.push_back(QLatin1String(registration->info->name));

    std::size_t interfaceIndex = 0;
    for (std::size_t u = 0; u < units.size(); ++u) {
        const UnitInfo& unit = *units[u];
        const UnitCase& want = expected[u];
        EXPECT_STREQ(unit.name, want.unit);
        ASSERT_EQ(unit.interfaces.size(), want.interfaces.size()) << want.unit;
        for (std::size_t i = 0; i < want.interfaces.size(); ++i, ++interfaceIndex) {
            const InterfaceCase& itf = want.interfaces[i];
            ASSERT_LT(interfaceIndex, registeredOrder.size());
            EXPECT_EQ(registeredOrder[interfaceIndex], QLatin1String(itf.name)) << "load order";
            const InterfaceRegistration* registration = InvRegistry().find(QLatin1String(itf.name));
            ASSERT_NE(registration, nullptr) << itf.name;
            EXPECT_EQ(static_cast<int>(registration->info->methods.size()), itf.operations) << itf.name;
            EXPECT_EQ(registration->document, std::string(itf.style) == "document") << itf.name;
            EXPECT_EQ(registration->encoding, QLatin1String(itf.encoding)) << itf.name;
            EXPECT_EQ(registration->actionFor(QStringLiteral("Op")), QLatin1String(itf.action)) << itf.name;
        }
        int classes = 0, others = 0;
        for (const TypeInfo* type : unit.types) {
            (type->kind == TypeKind::Class ? classes : others)++;
            EXPECT_NE(RemClassRegistry().find(*type), nullptr) << type->name << " is not registered";
        }
        EXPECT_EQ(classes, want.classes) << want.unit;
        EXPECT_EQ(others, want.otherTypes) << want.unit;
    }
}

TEST(SoapCatalogue, PerOperationRegistrationsOfThePaymentCard) {
    const InterfaceRegistration* pamCard = InvRegistry().find(QStringLiteral("WSTransacional"));
    ASSERT_NE(pamCard, nullptr);
    ASSERT_EQ(pamCard->methods.size(), 1u);
    const MethodRegistration& execute = pamCard->methods.front();
    EXPECT_EQ(execute.attributes.text, QStringLiteral("[ReturnName=\"return\"]"));
    ASSERT_EQ(execute.params.size(), 2u);
    EXPECT_EQ(execute.params[0].name, QStringLiteral("arg0"));
    EXPECT_EQ(execute.params[0].flags, 8u);
    EXPECT_EQ(execute.params[1].name, QStringLiteral("return"));
    EXPECT_EQ(execute.params[1].flags, 9u);
    EXPECT_EQ(execute.params[1].attributes.value("ArrayItemName"), QStringLiteral("fields"));
    EXPECT_EQ(pamCard->nameSpace, QStringLiteral("http://webservice.pamcard.test/"));

    // Services without per-operation information register none.
    for (const char* name : {"IVTQCep", "IVTQ", "LeitorCarnesWS", "InvoiceCareServicesSoap",
                             "VisiLog_Rotas_PRO_WSSoap", "ATMWebSvrPortType"})
        EXPECT_TRUE(InvRegistry().find(QLatin1String(name))->methods.empty()) << name;

    const InterfaceRegistration* atm = InvRegistry().find(QStringLiteral("ATMWebSvrPortType"));
    const MethodInfo* averbaATM = atm->info->method(QStringLiteral("averbaATM"));
    ASSERT_NE(averbaATM, nullptr);
    EXPECT_EQ(averbaATM->params.size(), 3u + 46u);
    EXPECT_STREQ(averbaATM->params.back().name, "TipoDeViagem");
}

} // namespace
