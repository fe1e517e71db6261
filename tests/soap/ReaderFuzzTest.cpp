/*
 * Damages valid SOAP answers at random and feeds them to the reader, which must either return a
 * result or throw SoapError. A small set of seed answers covers arrays, nil marks, a fault and a
 * full Pedido. Each round picks the next seed, changes a few bytes and reads the result through
 * the throwaway helpers. The random generator has a fixed start value, so a failing round can be
 * repeated.
 */
#include "Catalogue.h"
#include "TestTypes.h"
#include "ThrowawayAnswers.h"
#include "WS_CEP.h"

#include "platform/soap/Envelope.h"
#include "platform/soap/SoapError.h"

#include <engine/Settings.h>

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <random>

using namespace platform::soap;
namespace tt = integration::soap::TestTypes;

namespace {

QByteArray envelope(const QByteArray& body) {
    return "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><soap:Body>" +
           body + "</soap:Body></soap:Envelope>";
}

// The interface and operation tell the reader what to expect in the answer. A seed without an
// interface name is a lone Pedido element, read without an envelope.
struct Seed {
    const char* interfaceName;
    const char* operation;
    QByteArray answer;
};

std::vector<Seed> seeds() {
    // Fills decimal, date, object, wrapped and repeated arrays, string array and nil text, so that
    // damage can hit each of these kinds. Pedido is written by the real writer to keep the seed
    // valid.
    tt::Pedido pedido;
    pedido.Setvalor(new TXSDecimal(QStringLiteral("1.5")));
    pedido.Setemissao(new TXSDateTime(QDateTime(QDate(2024, 1, 2), QTime(3, 4))));
    pedido.Setendereco(new tt::Endereco);
    pedido.Setitens(tt::ArrayOfItem{new tt::Item, new tt::Item});
    pedido.Setrepetidos(tt::ArrayOfItem{new tt::Item});
    pedido.Setnotas(tt::ArrayOfstring{QStringLiteral("n")});
    pedido.Setanulavel(QString());
    // writeElement takes the address of a pointer to the object, not the object's own address,
    // hence this extra variable.
    tt::Pedido* slot = &pedido;
    const QByteArray pedidoXml =
        writeElement(QStringLiteral("ConsultaResult"), tt::Pedido::staticTypeInfo(), &slot);
    return {
        {"IVTQCep", "ConsultaCep",
         envelope("<NS1:ConsultaCepResponse xmlns:NS1=\"urn:U_VTQ-IVTQCep\"><return>"
                  "<item><cod_munic>1</cod_munic><cep>2</cep><uf>MS</uf></item><item><cep>3</cep></item>"
                  "</return></NS1:ConsultaCepResponse>")},
        {"IVTQCep", "AS_ApplyUpdates",
         envelope("<r><return>v</return><OwnerData>o</OwnerData><ErrorCount>3</ErrorCount></r>")},
        {"WSTransacional", "execute",
         envelope("<e><return><fields><key>k</key><value>v</value></fields><fields><key xsi:nil=\"true\"/>"
                  "</fields></return></e>")},
        {"TesteDocumento", "Consulta",
         envelope("<r><ConsultaResult><Status>true</Status><Mensagem xsi:nil=\"1\"/><Objeto>0</Objeto>"
                  "</ConsultaResult></r>")},
        {"TesteDocumento", "Consulta",
         envelope("<soap:Fault><faultcode>c</faultcode><faultstring>s</faultstring></soap:Fault>")},
        {"", "", pedidoXml},
    };
}

QByteArray mutate(QByteArray bytes, std::mt19937& random) {
    // Fragments that break or bend XML structure: stray brackets, unmatched item tags, a character
    // reference to zero, an unclosed CDATA section, a document type with an entity.
    static const QByteArray inserts[] = {"<",
                                         ">",
                                         "</",
                                         "/>",
                                         "<item>",
                                         "</item>",
                                         "xsi:nil=\"true\"",
                                         "&amp;",
                                         "&#0;",
                                         "<![CDATA[",
                                         "\"",
                                         "<?x?>",
                                         "<!DOCTYPE a [<!ENTITY e \"x\">]>"};
    const int edits = 1 + static_cast<int>(random() % 4);
    // Stops once the bytes are gone, which also keeps the remainder by the size below from
    // dividing by zero.
    for (int i = 0; i < edits && !bytes.isEmpty(); ++i) {
        const qsizetype at = static_cast<qsizetype>(random() % static_cast<unsigned>(bytes.size()));
        switch (random() % 6) {
        case 0:
            // Any byte value may result, including ones that are not valid UTF-8.
            bytes[at] = static_cast<char>(random());
            break;
        case 1:
            bytes.remove(at, 1 + static_cast<qsizetype>(random() % 16));
            break;
        case 2:
            bytes.insert(at, inserts[random() % std::size(inserts)]);
            break;
        case 3: // duplicate a stretch, which repeats elements and unbalances tags
            bytes.insert(
                at, bytes.mid(static_cast<qsizetype>(random() % static_cast<unsigned>(bytes.size())), 40));
            break;
        case 4:
            // Cuts everything from this position on; position 0 leaves nothing, and the loop then
            // ends.
            bytes.truncate(at);
            break;
        default:
            bytes.replace(at, 1, "9");
        }
    }
    return bytes;
}

TEST(SoapReaderFuzz, MutatedAnswersGiveAnAnswerOrAClearErrorAndNeverCrashOrLeak) {
    engine::Settings::instance().set("soap.WSTransacional", "namespace", "http://webservice.pamcard.test/");
    integration::soap::registerCatalogue();
    tt::Initialization();
    const std::vector<Seed> all = seeds();
    // mt19937 gives the same sequence with every standard library. mutate takes plain remainders
    // of it, as the standard distributions may differ between libraries.
    std::mt19937 random(20261215);
    // The same answers on every run and every machine; the time is only reported.
    constexpr int Answers = 20000;
    QElapsedTimer clock;
    clock.start();
    int errors = 0;
    for (int run = 0; run < Answers; ++run) {
        // The seeds take turns: with six seeds, 20000 rounds give the first two 3334 rounds each
        // and the others 3333.
        const Seed& seed = all[static_cast<std::size_t>(run) % all.size()];
        const QByteArray input = mutate(seed.answer, random);
        try {
            if (*seed.interfaceName)
                throwaway::readAnswer(seed.interfaceName, seed.operation, input);
            else
                throwaway::readPedido(input);
        } catch (const SoapError&) {
            // Only SoapError counts as a clear refusal. Any other exception leaves the loop and
            // fails the test.
            ++errors;
        }
    }
    EXPECT_GT(errors, 0);
    std::printf("%d mutated answers, %d refused with a clear error, in %lld ms\n", Answers, errors,
                static_cast<long long>(clock.elapsed()));
}

} // namespace
