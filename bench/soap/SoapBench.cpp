// The cost of the integration units' load steps, and of writing and reading a 1,000-element array
// envelope through the catalogue, each beside QXmlStreamWriter/Reader doing the same document by hand.
#include "Catalogue.h"
#include "WS_PamCard.h"

#include "integration/json/UMapeamentoDadosParaJSON.h"
#include "integration/json/U_MapeamentoDadosPlugBoleto.h"
#include "platform/soap/Envelope.h"
#include "platform/soap/Registries.h"

#include <engine/Settings.h>

#include <benchmark/benchmark.h>

#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cstring>

using namespace platform::soap;
namespace pam = integration::soap::WS_PamCard;

namespace {

// Sizes both the request and the answer, so each catalogue benchmark and its by-hand counterpart
// handle the same number of elements.
constexpr int itemCount = 1000;
// Used for the registered setting and by the by-hand writer; bigAnswer() spells the same URI out
// as a literal, so the two must change together.
const QString pamNs = QStringLiteral("http://webservice.pamcard.test/");

// The work hangs on the initialisation of a function-local static, so the first call registers and
// later calls do nothing. Benchmarks that look something up in InvRegistry() call it themselves,
// because a filter may run any one of them alone.
void registerOnce() {
    static const bool done = [] {
        engine::Settings::instance().set("soap.WSTransacional", "namespace", pamNs.toStdString());
        integration::soap::registerCatalogue();
        return true;
    }();
    (void)done;
}

void BM_LoadSteps(benchmark::State& state) {
    registerOnce();
    for (auto _ : state) {
        // Fresh registries on each pass, so the units always register into empty ones and the
        // shared InvRegistry() is left alone.
        InvokableRegistry interfaces;
        RemotableClassRegistry types;
        for (const UnitInfo* unit : integration::soap::catalogueUnits())
            unit->registerInto(interfaces, types);
        integration::json::U_MapeamentoDadosPlugBoleto_Initialization();
        integration::json::UMapeamentoDadosParaJSON_Initialization();
        // Undone in the reverse order of the initialisation and inside the timed loop, so the
        // figure covers both directions.
        integration::json::UMapeamentoDadosParaJSON_Finalization();
        integration::json::U_MapeamentoDadosPlugBoleto_Finalization();
        benchmark::DoNotOptimize(types.types().size());
    }
}
BENCHMARK(BM_LoadSteps)->Unit(benchmark::kMicrosecond);

// Builds the request that both writers serialise; the caller owns it and deletes it after its
// loop. Element 3, for example, gets the key "viagem.parcela3.valor" and the value "3.75" (3 *
// 1.25 with two decimals).
pam::requestTO* bigRequest() {
    auto* request = new pam::requestTO;
    request->Setcontext(QStringLiteral("InsertFreight"));
    pam::responseTO fields;
    fields.resize(itemCount);
    for (int i = 0; i < itemCount; ++i) {
        auto* field = new pam::fieldTO;
        field->Setkey(QStringLiteral("viagem.parcela%1.valor").arg(i));
        field->Setvalue(QString::number(i * 1.25, 'f', 2));
        fields[static_cast<std::size_t>(i)] = field;
    }
    request->Setfields(fields);
    return request;
}

void BM_WriteEnvelope_Catalogue(benchmark::State& state) {
    registerOnce();
    pam::requestTO* request = bigRequest();
    // Looked up before the loop, so only the writing is timed. Both lookups are dereferenced
    // unchecked and rely on registerOnce() having run.
    const InterfaceRegistration& registration = *InvRegistry().find(pam::WSTransacional::typeInfo());
    const MethodInfo& method = *registration.info->method(QStringLiteral("execute"));
    for (auto _ : state) {
        // The argument carries the address of the pointer variable, not the pointer itself, beside
        // the type information of the class it points to.
        QByteArray xml =
            writeRequest(registration, method, {Argument{&pam::requestTO::staticTypeInfo(), &request}});
        benchmark::DoNotOptimize(xml.data());
    }
    delete request;
}
BENCHMARK(BM_WriteEnvelope_Catalogue)->Unit(benchmark::kMicrosecond);

// The same document, written by hand.
void BM_WriteEnvelope_ByHand(benchmark::State& state) {
    registerOnce();
    pam::requestTO* request = bigRequest();
    const QString soapEnv = QLatin1String(soapEnvelopeNs);
    for (auto _ : state) {
        QString text;
        QXmlStreamWriter xml(&text);
        // Declared before any element is open, so these three prefixes land on the Envelope start
        // tag.
        xml.writeNamespace(soapEnv, QStringLiteral("SOAP-ENV"));
        xml.writeNamespace(QLatin1String(xsdNs), QStringLiteral("xsd"));
        xml.writeNamespace(QLatin1String(xsiNs), QStringLiteral("xsi"));
        xml.writeStartElement(soapEnv, QStringLiteral("Envelope"));
        xml.writeStartElement(soapEnv, QStringLiteral("Body"));
        // The Body start tag is still open at this point, so NS1 is declared on Body and is in
        // scope for execute.
        xml.writeNamespace(pamNs, QStringLiteral("NS1"));
        xml.writeStartElement(pamNs, QStringLiteral("execute"));
        // Written without a namespace, so arg0 and everything below it carry no prefix.
        xml.writeStartElement(QStringLiteral("arg0"));
        xml.writeTextElement(QStringLiteral("context"), request->context());
        const pam::responseTO& fields = request->fields();
        for (std::size_t i = 0; i < fields.size(); ++i) {
            xml.writeStartElement(QStringLiteral("fields"));
            xml.writeTextElement(QStringLiteral("key"), fields[i]->key());
            xml.writeTextElement(QStringLiteral("value"), fields[i]->value());
            xml.writeEndElement();
        }
        // The four closings are arg0, execute, Body and Envelope; each fields element was closed
        // inside the loop.
        xml.writeEndElement();
        xml.writeEndElement();
        xml.writeEndElement();
        xml.writeEndElement();
        // The writer fills a QString, so the declaration is put in front as bytes and toUtf8()
        // makes the content match the encoding it names.
        QByteArray bytes = "<?xml version=\"1.0\" encoding=\"utf-8\"?>" + text.toUtf8();
        benchmark::DoNotOptimize(bytes.data());
    }
    delete request;
}
BENCHMARK(BM_WriteEnvelope_ByHand)->Unit(benchmark::kMicrosecond);

QByteArray bigAnswer() {
    QByteArray xml = "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                     "<ns2:executeResponse xmlns:ns2=\"http://webservice.pamcard.test/\"><return>";
    // Repeats the keys and values of bigRequest(), so reading and writing deal with the same data.
    for (int i = 0; i < itemCount; ++i)
        xml += "<fields><key>viagem.parcela" + QByteArray::number(i) + ".valor</key><value>" +
               QByteArray::number(i * 1.25, 'f', 2) + "</value></fields>";
    return xml + "</return></ns2:executeResponse></soap:Body></soap:Envelope>";
}

void BM_ReadEnvelope_Catalogue(benchmark::State& state) {
    registerOnce();
    const QByteArray answer = bigAnswer();
    const InterfaceRegistration& registration = *InvRegistry().find(pam::WSTransacional::typeInfo());
    const MethodInfo& method = *registration.info->method(QStringLiteral("execute"));
    pam::requestTO* request = nullptr;
    for (auto _ : state) {
        pam::responseTO result;
        readResponse(answer, registration, method, {Argument{&pam::requestTO::staticTypeInfo(), &request}},
                     Argument{&pam::responseTO_TypeInfo(), &result});
        benchmark::DoNotOptimize(result.size());
        // Each pass creates its own elements and must release them. This is timed here and in the
        // by-hand reader alike, which keeps the pair comparable.
        freeObjects(result);
    }
}
BENCHMARK(BM_ReadEnvelope_Catalogue)->Unit(benchmark::kMicrosecond);

// The same answer read by hand into the same objects.
void BM_ReadEnvelope_ByHand(benchmark::State& state) {
    const QByteArray answer = bigAnswer();
    for (auto _ : state) {
        pam::responseTO result;
        QXmlStreamReader xml(answer);
        // Each call descends to the first child element. The names are not checked, so these four
        // steps depend on the exact nesting bigAnswer() produces.
        xml.readNextStartElement(); // Envelope
        xml.readNextStartElement(); // Body
        xml.readNextStartElement(); // executeResponse
        xml.readNextStartElement(); // return
        // Turns false at the end tag of return; the inner loop does the same at the end of each
        // fields element. readElementText() stops on the child's own end tag, so the next call
        // moves on to its sibling.
        while (xml.readNextStartElement()) {
            auto* field = new pam::fieldTO;
            result.push_back(field);
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("key"))
                    field->Setkey(xml.readElementText());
                else if (xml.name() == QLatin1String("value"))
                    field->Setvalue(xml.readElementText());
                else
                    xml.skipCurrentElement();
            }
        }
        benchmark::DoNotOptimize(result.size());
        freeObjects(result);
    }
}
BENCHMARK(BM_ReadEnvelope_ByHand)->Unit(benchmark::kMicrosecond);

// The process's resident memory from /proc/self/status, in kilobytes: "VmRSS" now, "VmHWM" its peak.
long residentKb(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // The field name includes its colon. For "VmRSS:", 6 characters plus the tab are dropped, and
    // "12345 kB" is then trimmed and split to give 12345.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(static_cast<qsizetype>(std::strlen(field)) + 1)
                .trimmed()
                .split(' ')
                .value(0)
                .toLong();
    // A missing field gives 0, just as an unreadable status file does.
    return 0;
}

// A 100 MB text answer, read: the peak of memory it costs (the answer itself, the reading and the value
// read) over the answer's size. Target: at most 4.
void BM_ReadHundredMegabyteAnswer(benchmark::State& state) {
    registerOnce();
    const InterfaceRegistration& registration =
        *InvRegistry().find(QStringLiteral("InvoiceCareServicesSoap"));
    const MethodInfo& method = *registration.info->method(QStringLiteral("ObterDadosNFe"));
    constexpr qsizetype textSize = qsizetype(100) << 20;
    double peakOverSize = 0;
    for (auto _ : state) {
        QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
        if (clearRefs.open(QIODevice::WriteOnly))
            clearRefs.write("5"); // the peak starts again from now
        // Closing flushes QFile's buffer, so the reset reaches the kernel before the first
        // measurement.
        clearRefs.close();
        // Taken before the answer is allocated, so the answer's own bytes count towards the peak.
        const long before = residentKb("VmRSS:");
        QByteArray answer;
        // The spare 400 bytes hold the envelope's tags. Without the reservation, growing the array
        // could briefly keep two copies and raise the peak.
        answer.reserve(textSize + 400);
        answer += "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                  "<r><ObterDadosNFeResult>";
        answer.append(textSize, 'x');
        answer += "</ObterDadosNFeResult></r></soap:Body></soap:Envelope>";
        QString result;
        // One default Argument per declared parameter; only the result is given somewhere to go.
        std::vector<Argument> args(method.params.size());
        readResponse(answer, registration, method, args, Argument{method.result, &result});
        benchmark::DoNotOptimize(result.size());
        // Kilobytes become bytes before dividing: a rise of 307,200 kB over this answer gives
        // about 3.0. The QString result alone accounts for about 2, since it stores two bytes per
        // character.
        peakOverSize = double(residentKb("VmHWM:") - before) * 1024 / double(answer.size());
    }
    state.counters["peak_over_answer"] = peakOverSize;
}
BENCHMARK(BM_ReadHundredMegabyteAnswer)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

// No ratio is computed and no limit enforced here; the paired times are compared by reading the
// benchmark output.
BENCHMARK_MAIN();
