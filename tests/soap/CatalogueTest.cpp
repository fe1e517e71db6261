/*
 * Compares what the SOAP units register at load with tables written out by hand. The tests reach
 * the registrations through two lookups, InvRegistry() for interfaces and RemClassRegistry() for
 * types, and catalogueUnits() gives the units in between. The first test ties the three together
 * by order and count; the later ones go down to namespaces, enumeration values, class pairs,
 * members and per-operation attributes. The last one reads catalogueGaps() instead. No test
 * changes a registry, so they may run in any order, but a changed registration usually needs its
 * table row changed with it.
 */
#include "Catalogue.h"
#include "WSCargas.h"

#include "platform/soap/Registries.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <type_traits>

using namespace platform::soap;

namespace {

// What one interface must have registered. The rows are plain text and numbers, so that the
// expectation does not come from the code under test.
struct InterfaceCase {
    const char* name;
    int operations;
    // Turned into a yes or no by the test: "document" must match a true document flag, and another
    // text such as "rpc" a false one.
    const char* style;
    // Compared with its case, which is why the table holds both "utf-8" and "UTF-8". Making the
    // spellings alike would fail the test.
    const char* encoding;
    const char* action; // for the operation "Op"
};

// One unit with its interfaces in registration order. The order matters, because the test compares
// them position by position with the registry's own list.
struct UnitCase {
    const char* unit;
    std::vector<InterfaceCase> interfaces;
    // Counts the unit's types of kind Class; a type of another kind falls under otherTypes, so the
    // two together cover the unit's whole type list.
    int classes;
    int otherTypes; // arrays, enumerations, string types
};

// Shared by the lookups of this service's types below. The action expected for
// SiviraFullWebServiceSoap spells out the same address, so the two have to change together.
const char* const ravexNs = "http://ravex.test/ws";

// The units of the catalogue in load order, with what each registers. Class counts are this
// catalogue's own: the cargo platform's shared types are declared once, not once per unit as the
// original units did, and orvan-soap --gaps says so.
const std::vector<UnitCase>& expectedUnits() {
    // Built once, at the first call, and handed out by reference. Only the total of a sum such as
    // 88 + 91 is checked, here 179 types that are not classes; the parts are not compared.
    static const std::vector<UnitCase> units{
        {"WS_CEP", {{"IVTQCep", 9, "rpc", "utf-8", "urn:U_VTQ-IVTQCep#Op"}}, 1, 1},
        {"WSIntegracaoRavex",
         {{"SiviraFullWebServiceSoap", 27, "document", "utf-8", "http://ravex.test/ws/Op"},
          {"SiviraFullWebServiceHttpGet", 11, "rpc", "utf-8", ""},
          {"SiviraFullWebServiceHttpPost", 11, "rpc", "utf-8", ""}},
         37,
         13},
        {"WSIntegracaoSafeTrace", {{"LeitorCarnesWS", 1, "document", "UTF-8", ""}}, 0, 0},
        {"InvoiceCareServices1",
         {{"InvoiceCareServicesSoap", 2, "document", "utf-8", "http://tempuri.org/Op"}},
         0,
         2},
        {"WSCargas", {{"ICargas", 101, "document", "utf-8", "http://tempuri.org/ICargas/Op"}}, 466, 88 + 91},
        {"WSNFe", {{"INFe", 34, "document", "utf-8", "http://tempuri.org/INFe/Op"}}, 32, 6 + 6},
        {"WSCTe", {{"ICTe", 42, "document", "utf-8", "http://tempuri.org/ICTe/Op"}}, 68, 10 + 6},
        {"WSMDFe", {{"IMDFe", 11, "document", "utf-8", "http://tempuri.org/IMDFe/Op"}}, 24, 4 + 2},
        {"WS_MDE", {{"IVTQ", 9, "rpc", "utf-8", "urn:U_VTQ-IVTQ#Op"}}, 1, 1},
        {"U_RoterizacaoVisilogWS",
         {{"VisiLog_Rotas_PRO_WSSoap", 3, "document", "utf-8", "http://tempuri.org/Op"}},
         0,
         0},
        {"ApisulLog", {{"ISMP", 12, "document", "utf-8", "http://tempuri.org/ISMP/Op"}}, 88, 19},
        {"WS_PamCard", {{"WSTransacional", 1, "document", "", ""}}, 2, 1},
        {"U_AverbacaoSeguroATM", {{"ATMWebSvrPortType", 7, "rpc", "ISO-8859-1", "urn:ATMWebSvr#Op"}}, 0, 0},
    };
    return units;
}

// Walks the units and the registry's interface list side by side, so a unit or interface that
// registers earlier or later than expected fails even when the counts still agree.
TEST(SoapCatalogue, UnitsInterfacesOperationsAndTypesInLoadOrder) {
    const auto& units = integration::soap::catalogueUnits();
    const auto& expected = expectedUnits();
    // Has to stop the test on a difference, because the loop below uses the index of a unit for
    // the expected table as well.
    ASSERT_EQ(units.size(), expected.size());
    // The registry's interfaces in the order it holds them, copied into a vector so that the loop
    // can address them by position.
    std::vector<QString> registeredOrder;
    for (const InterfaceRegistration* registration : InvRegistry().interfaces())
        registeredOrder.push_back(QLatin1String(registration->info->name));

    // Runs on across the units and is not reset for each: WS_CEP takes position 0, the three
    // interfaces of WSIntegracaoRavex take 1 to 3, and WSIntegracaoSafeTrace takes 4.
    std::size_t interfaceIndex = 0;
    for (std::size_t u = 0; u < units.size(); ++u) {
        const UnitInfo& unit = *units[u];
        const UnitCase& want = expected[u];
        EXPECT_STREQ(unit.name, want.unit);
        // The unit's own interface list is only counted; the names are checked through the
        // registry. A wrong count ends the test here, before the running index could put the blame
        // on later units.
        ASSERT_EQ(unit.interfaces.size(), want.interfaces.size()) << want.unit;
        for (std::size_t i = 0; i < want.interfaces.size(); ++i, ++interfaceIndex) {
            const InterfaceCase& itf = want.interfaces[i];
            // Guards the indexing on the next line when fewer interfaces are registered than the
            // table names.
            ASSERT_LT(interfaceIndex, registeredOrder.size());
            EXPECT_EQ(registeredOrder[interfaceIndex], QLatin1String(itf.name)) << "load order";
            // Looks the same interface up by name, so that the search is tested along with the
            // order, and the checks after it do not depend on the position.
            const InterfaceRegistration* registration = InvRegistry().find(QLatin1String(itf.name));
            ASSERT_NE(registration, nullptr) << itf.name;
            // The operations are counted in info->methods, the interface's description. The
            // registration's own methods list is something else: for several services it is empty,
            // as the next test expects.
            EXPECT_EQ(static_cast<int>(registration->info->methods.size()), itf.operations) << itf.name;
            EXPECT_EQ(registration->document, std::string(itf.style) == "document") << itf.name;
            EXPECT_EQ(registration->encoding, QLatin1String(itf.encoding)) << itf.name;
            EXPECT_EQ(registration->actionFor(QStringLiteral("Op")), QLatin1String(itf.action)) << itf.name;
        }
        int classes = 0, others = 0;
        // The conditional below yields the counter itself, not a copy, so the increment raises
        // either classes or others. Each type a unit lists must also be found in the type
        // registry.
        for (const TypeInfo* type : unit.types) {
            (type->kind == TypeKind::Class ? classes : others)++;
            EXPECT_NE(RemClassRegistry().find(*type), nullptr) << type->name << " is not registered";
        }
        EXPECT_EQ(classes, want.classes) << want.unit;
        EXPECT_EQ(others, want.otherTypes) << want.unit;
    }
}

// Pins the one operation of WSTransacional down to its attributes, then checks that the services
// listed after it carry no such information.
TEST(SoapCatalogue, PerOperationRegistrationsOfThePaymentCard) {
    const InterfaceRegistration* pamCard = InvRegistry().find(QStringLiteral("WSTransacional"));
    ASSERT_NE(pamCard, nullptr);
    // Stops the test unless there is exactly one method, since front() on an empty list is
    // undefined.
    ASSERT_EQ(pamCard->methods.size(), 1u);
    const MethodRegistration& execute = pamCard->methods.front();
    // The attribute text is compared raw, brackets and quotes included, whereas value() further
    // down picks a single attribute out of it.
    EXPECT_EQ(execute.attributes.text, QStringLiteral("[ReturnName=\"return\"]"));
    // The result is registered among the parameters under the name that ReturnName gives, so one
    // argument and one result make two entries.
    ASSERT_EQ(execute.params.size(), 2u);
    EXPECT_EQ(execute.params[0].name, QStringLiteral("arg0"));
    // Flags are compared as whole numbers, so one changed bit fails. The result's 9 is the
    // argument's 8 with the lowest bit added, just as the Result rows of the platform services
    // have 5 where arguments have 4.
    EXPECT_EQ(execute.params[0].flags, 8u);
    EXPECT_EQ(execute.params[1].name, QStringLiteral("return"));
    EXPECT_EQ(execute.params[1].flags, 9u);
    EXPECT_EQ(execute.params[1].attributes.value("ArrayItemName"), QStringLiteral("fields"));
    EXPECT_EQ(pamCard->nameSpace, QStringLiteral("http://webservice.pamcard.test/"));

    // Services without per-operation information register none.
    for (const char* name : {"IVTQCep", "IVTQ", "LeitorCarnesWS", "InvoiceCareServicesSoap",
                             "VisiLog_Rotas_PRO_WSSoap", "ATMWebSvrPortType", "SiviraFullWebServiceSoap",
                             "SiviraFullWebServiceHttpGet", "SiviraFullWebServiceHttpPost"})
        EXPECT_TRUE(InvRegistry().find(QLatin1String(name))->methods.empty()) << name;

    // This interface is on the list above of those without per-operation registrations, yet its
    // description still knows the operation and its parameters. The two sources are independent.
    const InterfaceRegistration* atm = InvRegistry().find(QStringLiteral("ATMWebSvrPortType"));
    const MethodInfo* averbaATM = atm->info->method(QStringLiteral("averbaATM"));
    ASSERT_NE(averbaATM, nullptr);
    // 49 parameters in all. The name of the last one is checked too, so that a list of the right
    // length with another ending does not pass.
    EXPECT_EQ(averbaATM->params.size(), 3u + 46u);
    EXPECT_STREQ(averbaATM->params.back().name, "TipoDeViagem");
}

// The common start of the data-contract namespaces. The tables below hold only the dotted part and
// the tests put this in front, so the closing slash has to stay.
const QString dataContract = QStringLiteral("http://schemas.datacontract.org/2004/07/");

// Finds a type by its schema name, which can differ from the class name. The namespace is needed
// because schema names repeat: "Carga" and "Protocolos" each occur in two namespaces. Callers
// check for nullptr before they use the result.
const TypeRegistration* registered(const QString& nameSpace, const char* xmlName) {
    return RemClassRegistry().find(nameSpace, QLatin1String(xmlName));
}

// Distinct schema names per data-contract namespace, as the service descriptions count them (a
// type and its element twin are one name).
TEST(SoapCatalogue, SchemaTypeNamesPerNamespace) {
    // Each row counts its own namespace without those below it: "Dominio.ObjetosDeValor" expects 6
    // names although namespaces that begin with the same text hold many more.
    const struct {
        const char* nameSpace;
        std::size_t names;
    } cases[] = {
        {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", 81},
        {"SGT.WebService", 68},
        {"Dominio.ObjetosDeValor.Embarcador.CTe", 53},
        {"Dominio.ObjetosDeValor.WebService.Carga", 52},
        {"Dominio.ObjetosDeValor.Embarcador.Carga", 50},
        {"Dominio.ObjetosDeValor.WebService.CTe", 28},
        {"Dominio.Enumeradores", 24},
        {"Dominio.ObjetosDeValor.Embarcador.Pedido", 17},
        {"Dominio.ObjetosDeValor.Embarcador.NFe", 16},
        {"Dominio.ObjetosDeValor.Embarcador.Frota", 10},
        {"Dominio.ObjetosDeValor.WebService.CargaCancelamento", 8},
        {"Dominio.ObjetosDeValor.Embarcador.Pessoas", 7},
        {"Dominio.ObjetosDeValor.WebService.Pedido", 7},
        {"Dominio.ObjetosDeValor", 6},
        {"Dominio.ObjetosDeValor.Embarcador.Frete", 5},
        {"Dominio.ObjetosDeValor.WebService.Carga.Agrupamento", 5},
        {"Dominio.ObjetosDeValor.WebService.Carga.Resumo", 5},
        {"Dominio.ObjetosDeValor.WebService.Carregamento.EncaixeRetira", 5},
        {"Dominio.ObjetosDeValor.WebService.MDFe", 5},
        {"Dominio.ObjetosDeValor.WebService.Rest", 5},
        {"Dominio.ObjetosDeValor.WebService", 5},
        {"Dominio.ObjetosDeValor.Embarcador.Documentos", 4},
        {"Dominio.ObjetosDeValor.Embarcador.Localidade", 4},
        {"Dominio.ObjetosDeValor.MDFe", 4},
        {"Dominio.ObjetosDeValor.WebService.Rest.Unilever", 4},
        {"Dominio.ObjetosDeValor.Embarcador.ConfiguracaoContabil", 3},
        {"Dominio.ObjetosDeValor.Embarcador.Financeiro", 3},
        {"Dominio.ObjetosDeValor.Embarcador.Logistica", 3},
        {"Dominio.ObjetosDeValor.WebService.Ocorrencia", 3},
        {"Dominio.ObjetosDeValor.CTe", 2},
        {"Dominio.ObjetosDeValor.Embarcador.Carga.MontagemCarga", 2},
        {"Dominio.ObjetosDeValor.WebService.GestaoPatio", 2},
        {"Dominio.ObjetosDeValor.WebService.NFe", 2},
        {"Dominio.ObjetosDeValor.Embarcador.Escrituracao", 1},
        {"Dominio.ObjetosDeValor.Embarcador.Filial", 1},
        {"Dominio.ObjetosDeValor.Embarcador.ICMS", 1},
        {"Dominio.ObjetosDeValor.Embarcador.ISS", 1},
        {"Dominio.ObjetosDeValor.Embarcador.Produtos", 1},
        {"Dominio.ObjetosDeValor.Embarcador.Usuarios", 1},
        {"Dominio.ObjetosDeValor.Enumerador", 1},
        {"ApisulLog.Integracao.Modelo", 28},
        {"ApisulLog.Integracao.Modelo.Retorno", 11},
        {"ApisulLog.Negocio.Integracao.Modelo.REST.PreSMP", 11},
        {"ApisulLog.Integracao.Modelo.Chamada", 6},
        {"ApisulLog.Modelo.Retorno", 4},
        {"ApisulLog.Modelo.Filtro.SMPPlanoViagem", 2},
        {"ApisulLog.Negocio.Integracao.Modelo.Retorno", 1},
    };
    // Collects names in a set, which is what makes twins count once: the classes Carga2 and Carga
    // both have the schema name "Carga" and add one entry.
    const auto namesIn = [](const QString& nameSpace) {
        std::set<QString> names;
        for (const TypeRegistration* registration : RemClassRegistry().typesInNamespace(nameSpace))
            names.insert(registration->xmlName());
        return names;
    };
    for (const auto& c : cases)
        EXPECT_EQ(namesIn(dataContract + QLatin1String(c.nameSpace)).size(), c.names) << c.nameSpace;
    // The serialization arrays namespace, and the route-and-delivery service's own (43 names).
    EXPECT_EQ(namesIn(QStringLiteral("http://schemas.microsoft.com/2003/10/Serialization/Arrays")),
              (std::set<QString>{"ArrayOfanyType", "ArrayOfint", "ArrayOfstring"}));
    EXPECT_EQ(namesIn(QLatin1String(ravexNs)).size(), 43u);
    // Counted from the registry, so that a name registered in a namespace missing from the table
    // above shows: 509 with StreamBody, which is the run-time's own type and registers nowhere.
    std::set<QString> cargoNames;
    // Goes through every registered type rather than the table's namespaces. The ApisulLog
    // namespaces share the data-contract prefix but match neither "Dominio" nor "SGT", so they
    // stay out. Namespace and name together form the key, so "Carga" in two namespaces counts as
    // two.
    for (const TypeRegistration* registration : RemClassRegistry().types()) {
        const QString& ns = registration->nameSpace;
        if ((ns.startsWith(dataContract + QLatin1String("Dominio")) ||
             ns.startsWith(dataContract + QLatin1String("SGT"))) ||
            ns == QLatin1String("http://schemas.microsoft.com/2003/10/Serialization/Arrays"))
            cargoNames.insert(ns + QLatin1Char('|') + registration->xmlName());
    }
    // Agrees with the table: its Dominio and SGT rows add up to 505, and the three array names
    // make 508. A new type in one of these namespaces changes both its row and this total.
    EXPECT_EQ(cargoNames.size(), 508u);
}

// Compares complete value lists, so a value that is added, dropped, renamed or moved fails the
// test.
TEST(SoapCatalogue, EnumerationsCarryTheSchemaValuesAsIdentifiers) {
    const QString enumeradores =
        dataContract + QStringLiteral("Dominio.ObjetosDeValor.Embarcador.Enumeradores");
    const QString dominio = dataContract + QStringLiteral("Dominio.Enumeradores");
    const struct {
        QString nameSpace;
        const char* name;
        // Spelled exactly as registered, odd spellings such as "PendeciaDocumentos" included;
        // correcting one here would break the comparison.
        std::vector<QString> values;
    } cases[] = {
        {enumeradores, "TipoDocumentoRetorno", {"Nenhum", "PDF", "XML", "Todos"}},
        {enumeradores,
         "SituacaoCarga",
         {"NaLogistica", "Nova", "CalculoFrete", "AgTransportador", "AgNFe", "PendeciaDocumentos",
          "AgImpressaoDocumentos", "ProntoTransporte", "EmTransporte", "LiberadoPagamento", "Encerrada",
          "Cancelada", "AgIntegracao", "EmTransbordo", "Anulada", "Todas", "PermiteCTeManual"}},
        {enumeradores,
         "RetornoSolicitacaoCancelamento",
         {"Cancelada", "EmCancelamento", "CancelamentoRejeitado", "AguardandoAprovacao"}},
        {enumeradores, "TipoNotaFiscalIntegrada", {"Faturamento", "RemessaPallet"}},
        {dominio, "FormaAverbacaoCTE", {"Definitiva", "Provisoria"}},
        {dominio,
         "StatusMDFe",
         {"Todos", "EmDigitacao", "Pendente", "Enviado", "Autorizado", "EmEncerramento", "Encerrado",
          "EmCancelamento", "Cancelado", "Rejeicao", "EmitidoContingencia", "AguardandoCompraValePedagio",
          "EventoInclusaoMotoristaEnviado"}},
    };
    for (const auto& c : cases) {
        const TypeRegistration* registration = registered(c.nameSpace, c.name);
        ASSERT_NE(registration, nullptr) << c.name;
        // Checked before the next line reads the enumeration's values, which only make sense for a
        // type of this kind.
        ASSERT_EQ(registration->type->kind, TypeKind::Enumeration) << c.name;
        EXPECT_EQ(registration->type->enumeration->values, c.values) << c.name;
    }
    // Counts registrations and not distinct names, and only below "Dominio", so enumerations of
    // the other services do not enter the total.
    int enumerations = 0;
    for (const TypeRegistration* registration : RemClassRegistry().types())
        if (registration->type->kind == TypeKind::Enumeration &&
            registration->nameSpace.startsWith(dataContract + QLatin1String("Dominio")))
            ++enumerations;
    EXPECT_EQ(enumerations, 105); // the descriptions say 106 and list 105; --gaps reports it
}

// Some schema names are registered twice, once for the type and once for the element of that name.
// The test fixes which class stands for which, and that the element class is an empty child of the
// type class.
TEST(SoapCatalogue, TypeAndElementTwinsShareTheSchemaName) {
    const QString sgt = dataContract + QStringLiteral("SGT.WebService");
    const QString carga = dataContract + QStringLiteral("Dominio.ObjetosDeValor.WebService.Carga");
    const QString resumo = dataContract + QStringLiteral("Dominio.ObjetosDeValor.WebService.Carga.Resumo");
    const struct {
        QString nameSpace;
        const char* schemaName;
        // The class registered first under the schema name. The number at the end of a class name
        // does not tell the role: in one row the type is Carga2 and the element Carga, in another
        // they are Carga3 and Carga4.
        const char* typeClass;
        const char* elementClass;
    } cases[] = {
        {sgt, "RetornoOfboolean", "RetornoOfboolean2", "RetornoOfboolean"},
        {sgt, "RetornoOfPaginacaoOfint51p1vPsU", "RetornoOfPaginacaoOfint51p1vPsU2",
         "RetornoOfPaginacaoOfint51p1vPsU"},
        {carga, "Carga", "Carga2", "Carga"},
        {resumo, "Carga", "Carga3", "Carga4"},
        {carga, "Protocolos", "Protocolos4", "Protocolos"},
        {dataContract + QStringLiteral("Dominio.ObjetosDeValor.Embarcador.Documentos"), "Protocolos",
         "Protocolos3", "Protocolos5"},
        {dataContract + QStringLiteral("ApisulLog.Integracao.Modelo"), "BaseModeloIntegracao",
         "BaseModeloIntegracao2", "BaseModeloIntegracao"},
        {QLatin1String(ravexNs), "Retorno", "Retorno2", "Retorno"},
    };
    for (const auto& c : cases) {
        // Keeps the registry's order, on which the checks below rely: position 0 must be the type
        // and position 1 the element.
        std::vector<const TypeRegistration*> found;
        for (const TypeRegistration* registration : RemClassRegistry().typesInNamespace(c.nameSpace))
            if (registration->xmlName() == QLatin1String(c.schemaName))
                found.push_back(registration);
        // Exactly two are required before both positions are read; a third class under the same
        // name would fail as well.
        ASSERT_EQ(found.size(), 2u) << c.schemaName;
        EXPECT_EQ(found[0]->name, QLatin1String(c.typeClass));
        EXPECT_EQ(found[1]->name, QLatin1String(c.elementClass));
        // The element class derives from the type class and adds nothing.
        const ClassInfo& element = *found[1]->type->cls;
        // Compares addresses, so the parent has to be the very ClassInfo registered for the type,
        // not one that merely looks like it.
        EXPECT_EQ(element.parent, found[0]->type->cls) << c.schemaName;
        EXPECT_TRUE(element.properties.empty()) << c.schemaName;
    }
}

// The cargo integration record as the service gives it: its member totals by kind, and the types the
// service names for its protocols and for the risk platform's year.
TEST(SoapCatalogue, MemberTypesTheServicesGive) {
    const TypeRegistration* carga = registered(
        dataContract + QStringLiteral("Dominio.ObjetosDeValor.WebService.Carga"), "CargaIntegracao");
    ASSERT_NE(carga, nullptr);
    // Starts empty. Indexing adds a kind at zero, so a kind with no members would read as 0 in the
    // checks below.
    std::map<TypeKind, int> kinds;
    for (const PropertyInfo& property : carga->type->cls->properties)
        ++kinds[property.type->kind];
    // The four kinds counted below make 180 of the 269 members; the other 89 are covered by this
    // total alone.
    EXPECT_EQ(carga->type->cls->properties.size(), 269u);
    EXPECT_EQ(kinds[TypeKind::String], 106);
    EXPECT_EQ(kinds[TypeKind::Boolean], 29);
    EXPECT_EQ(kinds[TypeKind::Decimal], 24);
    EXPECT_EQ(kinds[TypeKind::Integer], 21);

    // Both names must mean one and the same class. The inner parentheses keep the comma between
    // the template arguments from splitting the macro's argument.
    EXPECT_TRUE(
        (std::is_same_v<integration::soap::WSCargas::Protocolos2, integration::soap::WSCargas::Protocolos4>));

    const QString retorno = dataContract + QStringLiteral("ApisulLog.Integracao.Modelo.Retorno");
    const QString chamada = dataContract + QStringLiteral("ApisulLog.Integracao.Modelo.Chamada");
    const QString modelo = dataContract + QStringLiteral("ApisulLog.Integracao.Modelo");
    for (const auto& [nameSpace, type] :
         {std::pair{retorno, "RetornoInsereSMP"}, std::pair{chamada, "CancelaSMPModeloIntegracao"},
          std::pair{modelo, "SMPModeloIntegracao"}}) {
        const TypeRegistration* registration = registered(nameSpace, type);
        ASSERT_NE(registration, nullptr) << type;
        // Points into the registered property list and not at a copy, so it stays usable after the
        // loop. It remains nullptr when the type has no member of that name.
        const PropertyInfo* anoSMP = nullptr;
        for (const PropertyInfo& property : registration->type->cls->properties)
            if (QLatin1String(property.name) == QLatin1String("AnoSMP"))
                anoSMP = &property;
        ASSERT_NE(anoSMP, nullptr) << type;
        // Compares the address of the type description, so a member described by another integer
        // type fails even if its values would fit.
        EXPECT_EQ(anoSMP->type, &types::shortInteger()) << type;
    }
}

// Samples operations of four platform interfaces and checks how each element is registered: its
// flags, its namespace and the name given to array items.
TEST(SoapCatalogue, PerOperationElementsOfThePlatformServices) {
    const QString sgt = dataContract + QStringLiteral("SGT.WebService");
    const struct {
        const char* interfaceName;
        const char* operation;
        const char* element;
        unsigned flags;
        // Holds the full namespace, prefix included, unlike the short names in the table of
        // SchemaTypeNamesPerNamespace.
        QString nameSpace;
        // The element name of each item when the parameter is an array: ProtocoloCargas wraps its
        // numbers in "int" elements.
        const char* itemName;
    } cases[] = {
        {"ICargas", "GerarCarregamento", "GerarCarregamentoResult", 5, sgt, ""},
        {"ICargas", "GerarCarregamento", "carregamento", 4,
         dataContract + "Dominio.ObjetosDeValor.Embarcador.Carga", ""},
        {"ICargas", "AverbarCarga", "forma", 0, dataContract + "Dominio.Enumeradores", ""},
        {"ICargas", "AverbarCarga", "novoValorMercadoria", 4, "", ""},
        {"ICargas", "AgruparCargas", "ProtocoloCargas", 4,
         "http://schemas.microsoft.com/2003/10/Serialization/Arrays", "int"},
        {"ICargas", "VincularCargas", "protocolos", 4,
         dataContract + "Dominio.ObjetosDeValor.WebService.Carga", "Protocolos"},
        {"INFe", "EnviarArquivoXMLNFe", "arquivo", 0, "http://schemas.microsoft.com/Message", ""},
        {"INFe", "IntegrarNotasFiscais", "TokensXMLNotasFiscais", 4,
         dataContract + "Dominio.ObjetosDeValor.Embarcador.NFe", "TokenNF"},
        {"ICTe", "BuscarCTesTk", "token", 4, "", ""},
        {"ICTe", "IntegrarDadosCTesAnteriores", "Ctes", 4,
         dataContract + "Dominio.ObjetosDeValor.Embarcador.CTe", "CTe"},
        {"IMDFe", "AtualizarSituacaoMDFeAquaviario", "statusMDFe", 0, dataContract + "Dominio.Enumeradores",
         ""},
        {"ISMP", "InserePontoSMP", "listPontoSMP", 4, dataContract + "ApisulLog.Integracao.Modelo",
         "SMPPontoModeloIntegracao"},
        {"ISMP", "InsereSMP", "InsereSMPResult", 5, dataContract + "ApisulLog.Integracao.Modelo.Retorno", ""},
    };
    for (const auto& c : cases) {
        const InterfaceRegistration* itf = InvRegistry().find(QLatin1String(c.interfaceName));
        ASSERT_NE(itf, nullptr) << c.interfaceName;
        // Searches the per-operation registrations and not the interface's description, because
        // only these carry the attributes checked below.
        const MethodRegistration* method = itf->method(QLatin1String(c.operation));
        ASSERT_NE(method, nullptr) << c.operation;
        // The result element is named after the operation, so GerarCarregamento gives
        // "GerarCarregamentoResult". Rows with such an element find it through param(), like an
        // argument.
        EXPECT_EQ(method->attributes.value("ReturnName"),
                  QLatin1String(c.operation) + QLatin1String("Result"));
        const ParamRegistration* param = method->param(QLatin1String(c.element));
        ASSERT_NE(param, nullptr) << c.operation << "." << c.element;
        EXPECT_EQ(param->flags, c.flags) << c.operation << "." << c.element;
        EXPECT_EQ(param->attributes.value("Namespace"), c.nameSpace) << c.operation << "." << c.element;
        EXPECT_EQ(param->attributes.value("ArrayItemName"), QLatin1String(c.itemName)) << c.element;
    }
    // Array properties whose items carry their own element name.
    const TypeRegistration* smp =
        registered(dataContract + QStringLiteral("ApisulLog.Integracao.Modelo"), "SMPModeloIntegracao");
    ASSERT_NE(smp, nullptr);
    // Keyed by the property's name, with the name of one item as the value: Motoristas holds
    // MotoristaModeloIntegracao elements.
    EXPECT_EQ(smp->itemNames.at(QStringLiteral("Motoristas")), QStringLiteral("MotoristaModeloIntegracao"));
    EXPECT_EQ(smp->itemNames.at(QStringLiteral("Veiculos")), QStringLiteral("VeiculoModeloIntegracao"));
    const TypeRegistration* programacao = registered(QLatin1String(ravexNs), "programacao");
    ASSERT_NE(programacao, nullptr);
    EXPECT_EQ(programacao->itemNames.at(QStringLiteral("destinatarios")),
              QStringLiteral("DestinatarioProgramacao"));
}

// Checks that known gaps in the service descriptions are listed by catalogueGaps(), and that a
// complete type is not listed.
TEST(SoapCatalogue, OpenPointsAreReportedNotHidden) {
    const std::vector<integration::soap::CatalogueGap> gaps = integration::soap::catalogueGaps();
    // True when a single gap has exactly this unit and contains this text. Case counts, and a
    // short text such as "106" matches wherever those digits stand, so longer texts make the
    // stricter checks.
    const auto mentions = [&](const char* unit, const char* text) {
        for (const auto& gap : gaps)
            if (qstrcmp(gap.unit, unit) == 0 && QLatin1String(gap.text).contains(QLatin1String(text)))
                return true;
        return false;
    };
    EXPECT_TRUE(mentions("WSCargas", "CTe3: a transport document of 67 members"));
    EXPECT_TRUE(mentions("WSCTe", "CTe4"));
    EXPECT_TRUE(mentions("WSCargas", "106"));
    EXPECT_TRUE(mentions("WSCargas", "Booking2"));
    EXPECT_TRUE(mentions("WSIntegracaoRavex", "Entrega: 21 members"));
    EXPECT_TRUE(mentions("ApisulLog", "SMPPontoModeloIntegracao2: 23 members"));
    // A type the descriptions spell out in full is not reported.
    EXPECT_FALSE(mentions("WSMDFe", "MDFe2"));
}

} // namespace
