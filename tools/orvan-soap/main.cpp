/*
 * Calls one SOAP operation from the command line, or prints the catalogue. run() loads the
 * settings and registers the catalogue before it makes a client, then fills an ArgumentBuilder
 * from the assignments and invokes the operation. The answer is read back from the builder's slots
 * and printed as indented XML. A wrong command line gives status 2, an exception 1.
 */
#include "ArgumentBuilder.h"
#include "Catalogue.h"
#include "CatalogueListing.h"

#include "platform/core/Exception.h"
#include "platform/soap/Envelope.h"
#include "platform/soap/SoapClient.h"

#include <engine/Settings.h>
#include <orvan/version.h>

#include <QCoreApplication>
#include <QTextStream>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cstdio>

namespace {

const char* usage =
    "usage: orvan-soap [--config FILE] --list\n"
    "       orvan-soap [--config FILE] --gaps\n"
    "       orvan-soap [--config FILE] [--endpoint URL] [--timeout MS] INTERFACE OPERATION [name=value ...]\n"
    "       orvan-soap --version\n"
    "\n"
    "Endpoint, credentials and time-out come from the settings file (--config, ORVAN_CONFIG, or else\n"
    "/etc/orvan-liberacao/orvan.ini),\n"
    "section [soap.INTERFACE]: endpoint=, user_name=, password=, timeout_ms=, namespace=.\n"
    "Arguments: name=value, name.member=value, name.items[0].member=value.\n";

// Laid out one element a line. Names are copied as written, prefix and all, with each declaration
// where it was made, so that every element keeps the namespace it travelled in.
QString indented(const QByteArray& xml) {
    QXmlStreamReader reader(xml);
    QString text;
    QXmlStreamWriter writer(&text);
    writer.setAutoFormatting(true);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            writer.writeStartElement(reader.qualifiedName().toString());
            // The reader reports namespace declarations apart from the ordinary attributes, so
            // both lists have to be copied. A declaration without a prefix is the default one and
            // becomes plain "xmlns"; prefix "a" becomes "xmlns:a".
            for (const QXmlStreamNamespaceDeclaration& declaration : reader.namespaceDeclarations())
                writer.writeAttribute(declaration.prefix().isEmpty()
                                          ? QStringLiteral("xmlns")
                                          : QStringLiteral("xmlns:") + declaration.prefix().toString(),
                                      declaration.namespaceUri().toString());
            for (const QXmlStreamAttribute& attribute : reader.attributes())
                writer.writeAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
            break;
        case QXmlStreamReader::EndElement:
            writer.writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            // Written in full: the values carry no layout, and a value of blanks is a value.
            writer.writeCharacters(reader.text().toString());
            break;
        // The XML declaration, comments and processing instructions are dropped.
        default:
            break;
        }
    }
    // atEnd() is also true after a parse error, so the loop ends the same way for broken XML; only
    // this check keeps half an answer from being returned as a whole one.
    if (reader.hasError())
        throw platform::Exception(("cannot lay out the answer: " + reader.errorString()).toStdString());
    return text;
}

void printValue(QTextStream& out, const QString& name, const platform::soap::Argument& value) {
    out << indented(platform::soap::writeElement(name, *value.type, value.slot, platform::soap::IS_NLBL))
        << "\n";
}

int run(QStringList args) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    // Answered before any settings are loaded, so it works without a settings file. The whole list
    // is compared: the option counts only when it stands alone.
    if (args == QStringList{QStringLiteral("--version")}) {
        out << "orvan-soap " ORVAN_VERSION_STRING "\n";
        return 0;
    }
    engine::Settings& settings = engine::Settings::instance();
    QString endpoint;
    int timeout = 0;
    // --config is recognised only in first place; otherwise the environment decides which settings
    // are loaded.
    if (args.size() >= 2 && args[0] == QLatin1String("--config")) {
        settings.load(args[1].toStdString());
        args = args.mid(2);
    } else {
        settings.loadFromEnvironment();
    }
    // Has to come before the listings and the client, which look things up in what it registers.
    integration::soap::registerCatalogue();
    if (args == QStringList{QStringLiteral("--list")}) {
        out << catalogueListing();
        return 0;
    }
    if (args == QStringList{QStringLiteral("--gaps")}) {
        out << catalogueGapsReport();
        return 0;
    }
    // Takes off one option and its value each time round: "--timeout 500 Orders Find id=7" leaves
    // "Orders Find id=7". An unknown option, or one without a value, stays in front and leads to
    // the usage text below.
    while (args.size() >= 2 && args[0].startsWith(QLatin1String("--"))) {
        if (args[0] == QLatin1String("--endpoint"))
            endpoint = args[1];
        else if (args[0] == QLatin1String("--timeout"))
            timeout = args[1].toInt();
        else
            break;
        args = args.mid(2);
    }
    if (args.size() < 2 || args[0].startsWith(QLatin1String("--"))) {
        err << usage;
        return 2;
    }
    platform::soap::SoapClient client(args[0]);
    // An empty endpoint or a time-out of zero means that none was given, and the client keeps its
    // own.
    if (!endpoint.isEmpty())
        client.setEndpoint(QUrl(endpoint));
    if (timeout > 0)
        client.setTimeout(timeout);
    // Looked up before the builder is made, since the builder takes its parameters from this
    // description.
    const platform::soap::MethodInfo* method = client.registration().info->method(args[1]);
    if (!method) {
        err << "orvan-soap: " << args[0] << " has no operation " << args[1] << "\n";
        return 2;
    }
    // Owns the slots that the call fills and the printing reads, so it must live until the end of
    // both.
    ArgumentBuilder builder(*method);
    for (const QString& assignment : args.mid(2))
        builder.assign(assignment);
    client.invoke(args[1], builder.arguments(), builder.result());
    if (method->result)
        printValue(out, QStringLiteral("result"), builder.result());
    // Prints what the operation hands back: var and out parameters, but not plain inputs. The
    // builder keeps its arguments in parameter order, so one index serves both lists.
    for (std::size_t i = 0; i < method->params.size(); ++i)
        if (method->params[i].direction != platform::soap::ParamDirection::In)
            printValue(out, QLatin1String(method->params[i].name), builder.arguments()[i]);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Qt needs the application object before arguments() is asked and before the client does any
    // network work.
    QCoreApplication application(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    // --help counts anywhere on the line, even among the assignments, and prints to standard
    // output with status 0. No arguments at all is an error: the same text goes to standard error,
    // with status 2.
    if (args.isEmpty() || args.contains(QLatin1String("--help"))) {
        std::fputs(usage, args.isEmpty() ? stderr : stdout);
        return args.isEmpty() ? 2 : 0;
    }
    try {
        return run(args);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "orvan-soap: %s\n", error.what());
        return 1;
    }
}
