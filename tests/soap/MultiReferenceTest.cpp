/*
 * Feeds hand-written RPC/encoded answers straight into readResponse(), with no server or proxy
 * between, and checks how references by href are resolved and which constructs are refused.
 * rpcAnswer() builds the message, read() looks up the operation's description in the registry and
 * fills the slot in an Answer, and Answer frees what was read. The first test reads accepted
 * shapes and inspects the objects; the second runs a table of answers that must each end in a
 * Malformed error. read() also registers the test types, so it has to come before a lookup in the
 * registry.
 */
#include "TestTypes.h"

#include "platform/soap/Envelope.h"
#include "platform/soap/SoapError.h"

#include <gtest/gtest.h>

using namespace platform::soap;
namespace tt = integration::soap::TestTypes;

// RPC/encoded answers as toolkits that share repeated values write them: the answer holds href="#id"
// and the values follow it in the body, each under an id.
namespace {

// values go after the response element, as its siblings in the body. The envelope binds enc, t and
// o, on which the type names and array attributes in the tests depend.
QByteArray rpcAnswer(const char* operation, const QByteArray& answer, const QByteArray& values = {}) {
    return QByteArray("<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                      "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                      "xmlns:enc=\"http://schemas.xmlsoap.org/soap/encoding/\" "
                      "xmlns:t=\"urn:orvan-test:types\" xmlns:o=\"urn:orvan-test:other\">"
                      "<soap:Body><ns:") +
           operation + "Response xmlns:ns=\"urn:orvan-test:rpc\">" + answer + "</ns:" + operation +
           "Response>" + values + "</soap:Body></soap:Envelope>";
}

// Owns one result slot. The value starts out null or empty and is cleared through its type
// description at the end of scope, which also covers a read that throws after filling part of it.
template <class T> struct Answer {
    T value{};
    ~Answer() { clearSlot(typeInfo(), &value); }
    static const TypeInfo& typeInfo();
};
template <> const TypeInfo& Answer<tt::Pedido*>::typeInfo() {
    return tt::Pedido::staticTypeInfo();
}
// The array's description is taken from the result of the registered method Lista. Both lookups
// are dereferenced directly, so the registration must have been made, which read() does before the
// destructor gets here.
template <> const TypeInfo& Answer<tt::ArrayOfItem>::typeInfo() {
    return *InvRegistry().find(QStringLiteral("TesteRpc"))->info->method(QStringLiteral("Lista"))->result;
}

// Reads xml as the answer of operation, which must be a method of TesteRpc with a first parameter,
// since params[0] is used. The int stands ready for that parameter, and its value is not checked.
template <class T> void read(const char* operation, const QByteArray& xml, Answer<T>& answer) {
    tt::Initialization();
    const InterfaceRegistration& registration = *InvRegistry().find(QStringLiteral("TesteRpc"));
    const MethodInfo& method = *registration.info->method(QLatin1String(operation));
    int codigo = 0;
    readResponse(xml, registration, method, {{method.params[0].type, &codigo}},
                 {method.result, &answer.value});
}

TEST(MultiReference, ValuesAfterTheAnswerAreFollowedSharedNestedAndInArrays) {
    Answer<tt::Pedido*> pedido;
    // The return leads to p, whose members lead on to e, i1 and i2, and the codigo of i2 leads to
    // n, so its value 2 is three references away. i1 is used three times and i2 twice. i2 has no
    // xsi:type and is read as the type its place expects.
    read("Detalha",
         rpcAnswer(
             "Detalha", "<return href=\"#p\"/>",
             "<multiRef id=\"p\" enc:root=\"0\" xsi:type=\"t:Pedido\"><id>7</id>"
             "<endereco href=\"#e\"/>"
             "<itens xsi:type=\"enc:Array\" enc:arrayType=\"t:Item[3]\">"
             "<item href=\"#i1\"/><item href=\"#i2\"/><item href=\"#i1\"/></itens>"
             "<repetidos href=\"#i2\"/><repetidos href=\"#i1\"/></multiRef>"
             "<multiRef id=\"e\" xsi:type=\"o:Endereco\"><rua>Rua 14 de Julho</rua><numero>12</numero>"
             "</multiRef>"
             "<multiRef id=\"i1\" xsi:type=\"t:Item\"><codigo>1</codigo><descricao>boi</descricao></multiRef>"
             "<multiRef id=\"i2\"><codigo href=\"#n\"/><descricao>vaca</descricao></multiRef>"
             "<multiRef id=\"n\" xsi:type=\"xsd:int\">2</multiRef>"),
         pedido);
    ASSERT_NE(pedido.value, nullptr);
    EXPECT_EQ(pedido.value->id(), 7);
    ASSERT_NE(pedido.value->endereco(), nullptr);
    EXPECT_EQ(pedido.value->endereco()->rua(), QStringLiteral("Rua 14 de Julho"));
    EXPECT_EQ(pedido.value->endereco()->numero(), 12);
    const tt::ArrayOfItem& itens = pedido.value->itens();
    ASSERT_EQ(itens.size(), 3u);
    EXPECT_EQ(itens[0]->codigo(), 1);
    EXPECT_EQ(itens[1]->codigo(), 2);
    EXPECT_EQ(itens[1]->descricao(), QStringLiteral("vaca"));
    EXPECT_EQ(itens[2]->descricao(), QStringLiteral("boi"));
    EXPECT_NE(itens[0], itens[2]); // each holder owns its own copy of a shared value
    const tt::ArrayOfItem& repetidos = pedido.value->repetidos();
    ASSERT_EQ(repetidos.size(), 2u);
    EXPECT_EQ(repetidos[0]->codigo(), 2);
    EXPECT_EQ(repetidos[1]->codigo(), 1);

    Answer<tt::ArrayOfItem> lista;
    // Mixes a referenced item with one written in place. The shared value is named t:Item here and
    // not multiRef, so it has to be found by its id, not its name.
    read("Lista",
         rpcAnswer("Lista",
                   "<return xsi:type=\"enc:Array\" enc:arrayType=\"t:Item[2]\"><item href=\"#a\"/>"
                   "<item><codigo>5</codigo></item></return>",
                   "<t:Item id=\"a\"><codigo>4</codigo></t:Item>"),
         lista);
    ASSERT_EQ(lista.value.size(), 2u);
    EXPECT_EQ(lista.value[0]->codigo(), 4);
    EXPECT_EQ(lista.value[1]->codigo(), 5);
}

TEST(MultiReference, ConstructsTheReaderCannotReadAreRefusedByName) {
    struct Case {
        const char* what;
        const char* operation;
        QByteArray answer;
        QByteArray values;
        const char* error;
    };
    // The first cases break references, the next hold arrays whose form, item count or item type
    // is not accepted, and the last give a type or content that does not fit its place. The cycle,
    // for one, runs from a to b and back to a; the array with too few items declares 3 and holds
    // 2.
    const Case cases[] = {
        {"unresolved reference", "Detalha", "<return href=\"#p\"/>", "<x id=\"q\"><id>1</id></x>",
         "refers to #p, which no element of the message carries"},
        {"reference outside the message", "Detalha", "<return href=\"http://peer/p\"/>", "",
         "outside the message"},
        {"cycle", "Detalha", "<return href=\"#a\"/>", "<x id=\"a\" href=\"#b\"/><y id=\"b\" href=\"#a\"/>",
         "a cycle of references"},
        {"two elements with one id", "Detalha", "<return href=\"#a\"/>",
         "<x id=\"a\"><id>1</id></x><x id=\"a\"><id>2</id></x>", "which 2 elements carry"},
        {"reference with a value of its own", "Detalha", "<return href=\"#a\"><id>3</id></return>",
         "<x id=\"a\"><id>1</id></x>", "both refers to #a and carries a value"},
        {"partially transmitted array", "Lista",
         "<return xsi:type=\"enc:Array\" enc:arrayType=\"t:Item[3]\" "
         "enc:offset=\"[1]\"><item><codigo>1</codigo>"
         "</item><item><codigo>2</codigo></item></return>",
         "", "partially transmitted array"},
        {"sparse array", "Lista",
         "<return xsi:type=\"enc:Array\" enc:arrayType=\"t:Item[4]\"><item "
         "enc:position=\"[3]\"><codigo>1</codigo>"
         "</item></return>",
         "", "sparse array"},
        {"multi-dimensional array", "Lista",
         "<return xsi:type=\"enc:Array\" enc:arrayType=\"t:Item[1,2]\"><item/><item/></return>", "",
         "multi-dimensional array"},
        {"fewer items than declared", "Lista",
         "<return xsi:type=\"enc:Array\" enc:arrayType=\"t:Item[3]\"><item/><item/></return>", "",
         "declares 3 items"},
        {"items of a scalar type", "Lista",
         "<return xsi:type=\"enc:Array\" enc:arrayType=\"xsd:string[1]\"><item>x</item></return>", "",
         "where the operation expects"},
        {"an array of arrays", "Lista",
         "<return xsi:type=\"enc:Array\" enc:arrayType=\"t:Item[][1]\"><item/></return>", "",
         "where the operation expects"},
        {"a scalar where a structure is expected", "Detalha", "<return xsi:type=\"xsd:string\">7</return>",
         "", "is typed \"xsd:string\""},
        {"a structure of another type", "Detalha", "<return href=\"#e\"/>",
         "<x id=\"e\" xsi:type=\"o:Endereco\"><rua>r</rua></x>", "is typed \"o:Endereco\""},
        {"a member typed unlike its property", "Detalha",
         "<return><id xsi:type=\"xsd:boolean\">true</id></return>", "", "is typed \"xsd:boolean\""},
        {"a number where a structure is expected", "Detalha", "<return>7</return>", "", "expects members"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString message;
        try {
            // The result type is a template argument, so the operation name has to be mapped to it
            // here; an operation other than Lista is read as a Pedido.
            if (QLatin1String(c.operation) == QLatin1String("Lista")) {
                Answer<tt::ArrayOfItem> answer;
                read(c.operation, rpcAnswer(c.operation, c.answer, c.values), answer);
            } else {
                Answer<tt::Pedido*> answer;
                read(c.operation, rpcAnswer(c.operation, c.answer, c.values), answer);
            }
            ADD_FAILURE() << "read without an error";
        } catch (const SoapError& error) {
            EXPECT_EQ(error.kind(), SoapError::Kind::Malformed);
            message = QString::fromUtf8(error.what());
        }
        EXPECT_TRUE(message.contains(QLatin1String(c.error))) << message.toStdString();
    }
}

} // namespace
