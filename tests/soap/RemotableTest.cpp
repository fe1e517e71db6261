/*
 * Checks how message objects are written to XML, read back and freed, without a server. Two
 * helpers do most of the work: one writes any object under a given name, the other lists the
 * direct children of the result with namespace and nil mark. The tests go from the flags that
 * decide whether and how a member is written, through ownership and class names, to a full round
 * trip and the reading of nil.
 */
#include "TestTypes.h"
#include "WS_CEP.h"
#include "WS_PamCard.h"

#include "platform/soap/Envelope.h"
#include "platform/soap/Registries.h"
#include "platform/soap/SoapError.h"

#include <gtest/gtest.h>

#include <QTimeZone>
#include <QXmlStreamReader>

#include <functional>

using namespace platform::soap;
namespace tt = integration::soap::TestTypes;
namespace pam = integration::soap::WS_PamCard;
namespace cep = integration::soap::WS_CEP;

namespace {

// The address of the local pointer is passed on, since the writer expects a slot holding the
// object pointer. The type description comes from T, the static type, and not from the object's
// real class.
template <class T> QByteArray write(const char* name, T* object, unsigned flags = 0) {
    return writeElement(QLatin1String(name), T::staticTypeInfo(), &object, flags);
}

// The direct children of the document's root: "namespace|name" with " nil" for nil elements.
QStringList children(const QByteArray& xml) {
    QXmlStreamReader reader(xml);
    QStringList out;
    // Steps into the root, so that the loop below sees only its children.
    reader.readNextStartElement();
    while (reader.readNextStartElement()) {
        QString entry = reader.namespaceUri().toString() + QLatin1Char('|') + reader.name().toString();
        if (reader.attributes().value(QLatin1String(xsiNs), QLatin1String("nil")) == QLatin1String("true"))
            entry += QStringLiteral(" nil");
        out << entry;
        // Passes over the child's whole content. Without it the next read would go down into the
        // grandchildren, or stop at the child's end tag and end the loop early.
        reader.skipCurrentElement();
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString() << "\n" << xml.toStdString();
    return out;
}

TEST(Remotable, OptionalMembersAreWrittenOnlyOnceSet) {
    pam::fieldTO field;
    // The value field holds a value, but the setter never ran: not written.
    const PropertyInfo& key = pam::fieldTO::staticClassInfo().properties[0];
    *static_cast<QString*>(key.field(&field)) = QStringLiteral("held");
    // The text was put in through the property's field address, past the setter, so the member has
    // a value but is not marked as set.
    EXPECT_EQ(children(write("f", &field)), QStringList{});
    // An empty text that is not null: setting it is enough for the element to be written. Flags 9
    // are 1 for optional plus 8 for unqualified, hence the empty namespace in the entry.
    field.Setkey(QString(""));
    EXPECT_EQ(children(write("f", &field)), QStringList{QStringLiteral("|key")}); // flags 9: unqualified

    tt::Pedido pedido;
    // False and zero equal the defaults but were set explicitly, so both have to appear.
    pedido.Setativo(false);
    pedido.Setpeso(0);
    EXPECT_TRUE(children(write("p", &pedido)).contains(QStringLiteral("urn:orvan-test:types|ativo")));
    EXPECT_TRUE(children(write("p", &pedido)).contains(QStringLiteral("urn:orvan-test:types|peso")));
}

TEST(Remotable, MembersWithoutFlagsAreAlwaysWritten) {
    // Nothing is set on this object, yet all six members are expected, in the order of their
    // registration and without nil marks.
    cep::CepStruct empty;
    const QString ns = QStringLiteral("urn:ActionWebService|");
    EXPECT_EQ(children(write("c", &empty)), (QStringList{ns + "cod_munic", ns + "cep", ns + "endereco",
                                                         ns + "uf", ns + "nome_munic", ns + "bairro"}));
}

TEST(Remotable, EachFlagChangesTheWrittenElement) {
    const QString t = QStringLiteral("urn:orvan-test:types|");
    // Makes an item for the arrays below. The Pedido that receives it takes it over and frees it,
    // so the cases need no cleanup.
    auto item = [](int code) {
        auto* i = new tt::Item;
        i->Setcodigo(code);
        return i;
    };
    // One row for each flag: a label shown on failure, a function that sets the member under test,
    // and the extra children this must produce.
    const struct {
        const char* flag;
        std::function<void(tt::Pedido&)> set;
        QStringList expected; // children beyond id and situacao, which are always there
    } cases[] = {
        {"none", [](tt::Pedido&) {}, {}},
        {"1 optional, set", [](tt::Pedido& p) { p.Setobservacao(QStringLiteral("x")); }, {t + "observacao"}},
        {"2 unbounded",
         [&](tt::Pedido& p) {
             // An unbounded member has no wrapper: two items give two repetidos elements directly
             // under the parent.
             p.Setrepetidos(tt::ArrayOfItem{item(1), item(2)});
         },
         {t + "repetidos", t + "repetidos"}},
        {"4 nillable, empty string", [](tt::Pedido& p) { p.Setanulavel(QString()); }, {t + "anulavel nil"}},
        {"4 nillable, empty object", [](tt::Pedido& p) { p.Setendereco(nullptr); }, {t + "endereco nil"}},
        {"4 nillable, with a value",
         [](tt::Pedido& p) { p.Setanulavel(QStringLiteral("v")); },
         {t + "anulavel"}},
        {"8 unqualified", [](tt::Pedido& p) { p.Setlocal(QStringLiteral("x")); }, {QStringLiteral("|local")}},
        {"0x80 schema element",
         [](tt::Pedido& p) {
             // The text is embedded as XML, so the child is the xs:schema element itself, in its
             // own namespace, and not an element in the types namespace with escaped text inside.
             p.Setschema(
                 QStringLiteral("<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:element "
                                "name=\"a\"/></xs:schema>"));
         },
         {QStringLiteral("http://www.w3.org/2001/XMLSchema|schema")}},
    };
    for (const auto& c : cases) {
        // A new object for each case, as a member once set would stay set and show up in the
        // following rows.
        tt::Pedido pedido;
        c.set(pedido);
        EXPECT_EQ(children(write("p", &pedido)), QStringList({t + "id", t + "situacao"}) + c.expected)
            << c.flag;
    }

    // An array wrapped in its element, items under their registered name.
    tt::Pedido pedido;
    pedido.Setitens(tt::ArrayOfItem{item(7)});
    const QByteArray xml = write("p", &pedido);
    // The wrapper tag is followed at once by the item tag, so the array has one itens element with
    // Item elements inside, unlike the unbounded repetidos above.
    EXPECT_TRUE(xml.contains(":itens><") && xml.contains(":Item><")) << xml.toStdString();
}

// Message objects that count their own destruction, so that freeing once, and only once, shows.
int destroyed = 0;
// Derives from the message class so that it fits in the same pointer slots. Being freed through a
// pointer to the base class still runs this destructor, because the override requires a virtual
// one.
template <class T> struct Counted : T {
    ~Counted() override { ++destroyed; }
};

TEST(Remotable, FreeingFreesTheTreeOnceAndSharedArraysAreEmptiedForTheLaterHolder) {
    destroyed = 0;
    auto* first = new pam::requestTO;
    auto* second = new pam::requestTO;
    pam::responseTO fields;
    fields.resize(2);
    fields[0] = new Counted<pam::fieldTO>;
    fields[1] = new Counted<pam::fieldTO>;
    first->Setfields(fields);
    second->Setfields(fields);
    // The local array lets go of the shared data, leaving first and second as its holders.
    fields.clear();
    ASSERT_TRUE(first->fields().sharesWith(second->fields()));
    // Deleting the first holder frees both objects and sets their slots to null. As the array data
    // is shared, second sees the nulls too instead of dangling pointers.
    delete first;
    EXPECT_EQ(destroyed, 2);
    ASSERT_EQ(second->fields().size(), 2u);
    EXPECT_EQ(second->fields()[0], nullptr);
    EXPECT_EQ(second->fields()[1], nullptr);
    delete second;
    EXPECT_EQ(destroyed, 2); // the later holder finds empty slots and frees nothing more

    // A response with nested objects, wrappers and arrays of objects.
    destroyed = 0;
    auto* pedido = new tt::Pedido;
    pedido->Setendereco(new Counted<tt::Endereco>);
    pedido->Setvalor(new TXSDecimal(QStringLiteral("12.50")));
    pedido->Setemissao(new TXSDateTime(QDateTime::currentDateTime()));
    pedido->Setitens(tt::ArrayOfItem{new Counted<tt::Item>, new Counted<tt::Item>});
    pedido->Setrepetidos(tt::ArrayOfItem{new Counted<tt::Item>});
    delete pedido;
    // One Endereco, two items in itens and one in repetidos make four. The decimal and the date
    // are not counted, as they are not wrapped in Counted.
    EXPECT_EQ(destroyed, 4);
}

TEST(Remotable, AnElementClassIsWrittenLikeItsTypeClassUnderTheSchemaName) {
    tt::RetornoOfboolean element;
    tt::RetornoOfboolean2 type;
    // Both objects are filled through the type class, from which the element class derives, so
    // they hold equal values and differ only in class.
    for (tt::RetornoOfboolean2* r : {static_cast<tt::RetornoOfboolean2*>(&element), &type}) {
        r->SetObjeto(true);
        r->SetStatus(true);
        r->SetMensagem(QStringLiteral("ok"));
    }
    // Each slot has the pointer type that matches the type description it is passed with, so one
    // slot cannot serve for both calls.
    tt::RetornoOfboolean* elementSlot = &element;
    tt::RetornoOfboolean2* typeSlot = &type;
    const QByteArray asElement =
        writeElement(QStringLiteral("r"), tt::RetornoOfboolean::staticTypeInfo(), &elementSlot);
    const QByteArray asType =
        writeElement(QStringLiteral("r"), tt::RetornoOfboolean2::staticTypeInfo(), &typeSlot);
    // The bytes must be equal: a receiver cannot tell from the XML which of the two classes was
    // used.
    EXPECT_EQ(asElement, asType);
    const QString t = QStringLiteral("urn:orvan-test:types|");
    EXPECT_EQ(children(asElement),
              (QStringList{t + "Status", t + "Mensagem", t + "Objeto"})); // base members first
    // The registry maps both C++ classes to one schema name; the trailing 2 that tells the type
    // class apart in C++ must not reach the XML.
    EXPECT_EQ(RemClassRegistry().find(tt::RetornoOfboolean::staticTypeInfo())->xmlName(),
              QStringLiteral("RetornoOfboolean"));
    EXPECT_EQ(RemClassRegistry().find(tt::RetornoOfboolean2::staticTypeInfo())->xmlName(),
              QStringLiteral("RetornoOfboolean"));
    EXPECT_EQ(RemClassRegistry().find(tt::RetornoModelo2::staticTypeInfo())->xmlName(),
              QStringLiteral("RetornoModelo"));
}

TEST(Remotable, WriteThenReadBackGivesTheSameObject) {
    auto* pedido = new tt::Pedido;
    // This is 2 to the power 53 plus 1, the first whole number a double cannot hold; a detour
    // through double would turn the final 3 into a 2.
    pedido->Setid(9007199254740993LL);
    // Seventeen significant digits, more than the fifteen a double is sure to keep, so the decimal
    // has to travel as text.
    pedido->Setvalor(new TXSDecimal(QStringLiteral("123456789012345.67")));
    pedido->Setemissao(
        new TXSDateTime(QDateTime(QDate(2024, 5, 10), QTime(8, 30, 15, 250), QTimeZone(-3 * 3600))));
    pedido->Setsituacao(tt::Situacao::em_espera);
    auto* endereco = new tt::Endereco;
    // Accents, angle brackets, an ampersand and quotes: the text comes back right only if the
    // writer escapes and the reader unescapes.
    endereco->Setrua(QStringLiteral("Rua Ângelo <&> \"Sé\""));
    endereco->Setnumero(0);
    pedido->Setendereco(endereco);
    auto* item = new tt::Item;
    item->Setcodigo(-5);
    // An empty description on the first item and none on the second. After reading, the first must
    // count as specified and the second not.
    item->Setdescricao(QString(""));
    pedido->Setitens(tt::ArrayOfItem{item, new tt::Item});
    pedido->Setnotas(tt::ArrayOfstring{QStringLiteral("a"), QString(""), QStringLiteral("ç")});
    pedido->Setrepetidos(tt::ArrayOfItem{new tt::Item});
    pedido->Setanulavel(QString());
    pedido->Setpeso(0.1);
    pedido->Setschema(QStringLiteral("<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
                                     "<xs:element name=\"lote\" type=\"xs:string\"/></xs:schema>"));

    const QByteArray first = writeElement(QStringLiteral("p"), tt::Pedido::staticTypeInfo(), &pedido);
    // The pointer starts as null and readElement stores the new object in it. It belongs to this
    // test, which deletes it at the end.
    tt::Pedido* back = nullptr;
    readElement(first, tt::Pedido::staticTypeInfo(), &back);
    ASSERT_NE(back, nullptr);
    // Writing the object that was read and comparing the bytes covers members that get no check of
    // their own below, including their set marks and order.
    EXPECT_EQ(writeElement(QStringLiteral("p"), tt::Pedido::staticTypeInfo(), &back).toStdString(),
              first.toStdString());

    EXPECT_EQ(back->id(), 9007199254740993LL);
    EXPECT_EQ(back->valor()->DecimalString(), QStringLiteral("123456789012345.67"));
    EXPECT_EQ(back->emissao()->AsDateTime(), pedido->emissao()->AsDateTime());
    // Checked separately because two QDateTime values are equal when they mean the same instant,
    // even with different offsets: 08:30 at -3 hours equals 11:30 UTC.
    EXPECT_EQ(back->emissao()->AsDateTime().offsetFromUtc(), -3 * 3600);
    EXPECT_EQ(back->situacao(), tt::Situacao::em_espera);
    EXPECT_EQ(back->endereco()->rua(), endereco->rua());
    EXPECT_TRUE(back->endereco()->numero_Specified());
    ASSERT_EQ(back->itens().size(), 2u);
    EXPECT_EQ(back->itens()[0]->codigo(), -5);
    EXPECT_TRUE(back->itens()[0]->descricao_Specified());
    EXPECT_FALSE(back->itens()[1]->descricao_Specified());
    EXPECT_EQ(back->notas()[1], QString(""));
    // In Qt a null string compares equal to an empty one, so the comparison above would also pass
    // for null; this line tells them apart.
    EXPECT_FALSE(back->notas()[1].isNull());
    EXPECT_EQ(back->repetidos().size(), 1u);
    EXPECT_TRUE(back->anulavel_Specified());
    EXPECT_TRUE(back->anulavel().isNull());
    EXPECT_FALSE(back->observacao_Specified());
    EXPECT_DOUBLE_EQ(back->peso(), 0.1);
    EXPECT_TRUE(back->schema().contains(QLatin1String("<xs:element name=\"lote\" type=\"xs:string\"/>")))
        << back->schema().toStdString();

    // Only well-formed XML is embedded.
    pedido->Setschema(QStringLiteral("<xs:schema><unclosed></xs:schema>"));
    // The unclosed tag makes the text malformed, and the writer must throw rather than send it.
    // pedido remains with the test after the exception and is deleted below.
    EXPECT_THROW(writeElement(QStringLiteral("p"), tt::Pedido::staticTypeInfo(), &pedido), SoapError);
    delete back;
    delete pedido;
}

// A nil element, marked "true" or "1" as toolkits write it, reads as no value whatever the member's
// kind: a null text, a zero number, no structure, no array item; the member counts as sent.
TEST(Remotable, NilReadsAsNoValueForEveryKindOfMember) {
    // Each row holds the XML of one member with a gap for the nil mark, and a check of how that
    // member must read afterwards.
    const struct {
        const char* kind;
        const char* members; // %1 is where the nil mark goes
        std::function<bool(const tt::Pedido&)> readAsNil;
    } cases[] = {
        {"text", "<anulavel%1/>",
         [](const tt::Pedido& p) {
             return p.anulavel_Specified() && p.anulavel().isNull();
         }},
        {"number", "<peso%1/>",
         [](const tt::Pedido& p) {
             // Zero is also what an absent number gives, so the check asks for the set mark as
             // well.
             return p.peso_Specified() && p.peso() == 0;
         }},
        {"structure", "<endereco%1/>",
         [](const tt::Pedido& p) {
             return p.endereco() == nullptr;
         }},
        {"array item", "<itens><Item%1/><Item><codigo>3</codigo></Item></itens>",
         [](const tt::Pedido& p) {
             // The nil item keeps its place: the array has two slots, the first null and the
             // second with code 3. Dropping it would shift the positions of the items after it.
             return p.itens().size() == 2 && p.itens()[0] == nullptr && p.itens()[1] != nullptr &&
                    p.itens()[1]->codigo() == 3;
         }},
    };
    for (const auto& c : cases) {
        for (const char* nil : {"true", "1"}) {
            // Names the member kind and the mark in each failure message, as all eight
            // combinations go through the same lines.
            SCOPED_TRACE(std::string(c.kind) + ", xsi:nil=\"" + nil + "\"");
            // Filled in from the inside out: "true" goes into the mark, the mark into the member,
            // and the member into the document. For the number this gives <peso xsi:nil="true"/>;
            // the mark brings its own leading blank.
            const QString xml =
                QStringLiteral("<p xmlns=\"urn:orvan-test:types\" "
                               "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><id>7</id>%1</p>")
                    .arg(QString::fromLatin1(c.members).arg(
                        QStringLiteral(" xsi:nil=\"%1\"").arg(QLatin1String(nil))));
            tt::Pedido* pedido = nullptr;
            try {
                readElement(xml.toUtf8(), tt::Pedido::staticTypeInfo(), &pedido);
                ASSERT_NE(pedido, nullptr);
                // An ordinary member next to the nil one must still be read, so the nil mark may
                // not affect its neighbours.
                EXPECT_EQ(pedido->id(), 7);
                EXPECT_TRUE(c.readAsNil(*pedido)) << xml.toStdString();
            } catch (const SoapError& error) {
                // Caught here so that one refused document is reported with its trace while the
                // remaining combinations still run.
                ADD_FAILURE() << error.what();
            }
            delete pedido;
        }
    }
}

} // namespace
