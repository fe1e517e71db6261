/*
 * Builds the application's shared data module: the main database with its default parameters, the
 * image lists, and the grid localizer loaded from a translation file. When the database connects,
 * its handler prepares the session by sending the role, the NLS settings and the company, in that
 * order. The free functions further down each run a stored SQL text through a query of their own
 * on the same database name. That name is what ties them to the module's connection, so it must
 * stay the same on both sides.
 */
#include "data/U_Datamodule_Library.h"

#include "platform/core/Exception.h"
#include "platform/data/Query.h"
#include "platform/ui/Application.h"

#include <engine/Settings.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <memory>

// A QPointer turns null by itself when the module is destroyed, so test it before use.
QPointer<TDataModule_Library> DataModule_Library;

// Q_INIT_RESOURCE cannot be used inside a namespace, which is why this function stands outside the
// anonymous one below.
static void initSqlResources() {
    Q_INIT_RESOURCE(orvan_data_sql);
}

namespace {

const QString DatabaseName = QStringLiteral("Data_Base");
const QString SessionMarker = QStringLiteral("*BDE*");

// Every helper uses a query of its own, freed on every path.
std::unique_ptr<platform::data::Query> temporaryQuery(const QString& statement) {
    auto query = std::make_unique<platform::data::Query>();
    query->setDatabaseName(DatabaseName);
    // The argument is the bare file name: "SetRole" loads :/data/sql/SetRole.sql, which must be
    // among the resources that initSqlResources registers.
    query->loadSql(QStringLiteral(":/data/sql/%1.sql").arg(statement));
    return query;
}

// An absent key comes back as an empty string, so callers cannot tell it from a setting left
// empty.
QString librarySetting(const char* key) {
    return QString::fromStdString(engine::Settings::instance().value("library", key).value_or(std::string()));
}

// A settings file that cannot be read was reported when the library loaded; the defaults then
// carry no login, and only a host's connection works.
QString defaultSetting(const char* key) {
    try {
        return librarySetting(key);
    } catch (const std::exception&) {
        return QString();
    }
}

// The role password is pasted into the statement (a role cannot take a bound value), so it may hold
// only what an unquoted password can: anything else could change the statement.
QString checkedRolePassword() {
    const QString password = librarySetting("role_password");
    // The + refuses an empty string, so an absent setting ends in the exception below too.
    static const QRegularExpression unquoted(QStringLiteral("^[A-Za-z0-9_$#]+$"));
    if (!unquoted.match(password).hasMatch())
        throw platform::Exception(
            "The role password setting is missing or holds characters a role password cannot have");
    return password;
}

// Accented letters keep their case, unlike with QString::toUpper: "São Paulo" becomes "SãO PAULO".
QString upperAsciiOnly(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - ('a' - 'A'));
    return out;
}

} // namespace

// The dispatcher, database and image lists are given this object as parent, while cxLocalizer
// points to a shared instance the module does not own. The SQL resources are registered first
// because the connect handler loads its statements from them.
TDataModule_Library::TDataModule_Library(QObject* owner)
    : QObject(owner)
    , siLangDispatcher_Main(new platform::lang::LanguageDispatcher(this))
    , Database1(new platform::data::Database(this))
    , imageListVeiculos(new platform::ui::ImageList(256, 150, this))
    , ImageListCheckListVeiculos(new platform::ui::ImageList(256, 150, this))
    , ImageListPneus(new platform::ui::ImageList(48, 70, this))
    , cxLocalizer(&platform::grid::GridLocalizer::instance()) {
    initSqlResources();
    setObjectName(QStringLiteral("DataModule_Library"));
    siLangDispatcher_Main->setObjectName(QStringLiteral("siLangDispatcher_Main"));
    siLangDispatcher_Main->setLanguages(
        {QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")});
    imageListVeiculos->setObjectName(QStringLiteral("imageListVeiculos"));
    ImageListCheckListVeiculos->setObjectName(QStringLiteral("ImageListCheckListVeiculos"));
    ImageListPneus->setObjectName(QStringLiteral("ImageListPneus"));

    Database1->setObjectName(QStringLiteral("Database1"));
    Database1->setDatabaseName(DatabaseName);
    Database1->setDriverName(QStringLiteral("ORACLE"));
    Database1->setLoginPrompt(false);
    Database1->setParams(defaultParams());
    Database1->setAfterConnect(
        [this](platform::data::Database& database) { Database1AfterConnect(database); });

    // The framework reports an error of the creation handler and goes on creating the module.
    platform::ui::Application::instance().guard(this, [this] { DataModuleCreate(); });
}

// The lines have the form KEY=value. DEFAULT COMPANY is read back by Database1AfterConnect, so its
// spelling must match there.
QStringList TDataModule_Library::defaultParams() {
    return {
        QStringLiteral("SERVER NAME=") + defaultSetting("server_name"),
        QStringLiteral("NET PROTOCOL=TNS"),
        QStringLiteral("OPEN MODE=READ/WRITE"),
        QStringLiteral("SCHEMA CACHE SIZE=8"),
        QStringLiteral("LANGDRIVER=BLLT1PT0"),
        QStringLiteral("SQLQRYMODE=SERVER"),
        QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
        QStringLiteral("SCHEMA CACHE TIME=-1"),
        QStringLiteral("MAX ROWS=-1"),
        QStringLiteral("BATCH COUNT=200"),
        QStringLiteral("ENABLE SCHEMA CACHE=FALSE"),
        QStringLiteral("SCHEMA CACHE DIR="),
        QStringLiteral("ENABLE BCD=FALSE"),
        QStringLiteral("ENABLE INTEGERS=FALSE"),
        QStringLiteral("LIST SYNONYMS=NONE"),
        QStringLiteral("ROWSET SIZE=20"),
        QStringLiteral("BLOBS TO CACHE=6144"),
        QStringLiteral("BLOB SIZE=8192"),
        QStringLiteral("USER NAME=") + defaultSetting("user_name"),
        QStringLiteral("PASSWORD=") + defaultSetting("password"),
        QStringLiteral("DEFAULT COMPANY=1"),
    };
}

void TDataModule_Library::Database1AfterConnect(platform::data::Database& database) {
    auto query = temporaryQuery(QStringLiteral("SetRole"));
    // The password goes after the last line of the SQL text, so that text must end exactly where
    // the password belongs. If the check throws, none of the session statements is run.
    query->sql().last() += u' ' + checkedRolePassword();
    query->execSQL();

    query->loadSql(QStringLiteral(":/data/sql/SetNlsParameters.sql"));
    query->execSQL();

    bool numeric = false;
    // The text is read by the fields' default locale, so its separators follow that locale and not
    // the C one.
    double empresa =
        QLocale(platform::data::Field::defaultLocaleName())
            .toDouble(database.paramValue(QStringLiteral("DEFAULT COMPANY")).trimmed(), &numeric);
    if (!numeric)
        empresa = 1;
    query->loadSql(QStringLiteral(":/data/sql/SetEmpresa.sql"));
    query->paramByName(QStringLiteral("empresa")).setAsFloat(empresa);
    query->execSQL();
}

QString TDataModule_Library::translationFilePath() {
    return translationFilePath(QCoreApplication::applicationDirPath(),
                               QString::fromStdString(engine::Settings::instance().siteFolder()));
}

// The copy beside the program wins. The site's copy is taken only when it is the only one there;
// with neither, the program path is returned and loadTranslation finds no file.
QString TDataModule_Library::translationFilePath(const QString& programFolder, const QString& siteFolder) {
    const QString name = QStringLiteral("traducaodevexpress.ini");
    const QString besideProgram = QDir(programFolder).filePath(name);
    const QString atSite = QDir(siteFolder).filePath(name);
    return !QFileInfo::exists(besideProgram) && QFileInfo::exists(atSite) ? atSite : besideProgram;
}

void TDataModule_Library::DataModuleCreate() {
    loadTranslation(translationFilePath());
}

// A missing file is not an error: the localizer is left as it was.
void TDataModule_Library::loadTranslation(const QString& path) {
    if (!QFileInfo::exists(path))
        return;
    cxLocalizer->loadFromFile(path);
    // The second language the file defines; the localizer falls back to the last one it has.
    cxLocalizer->setLanguageIndex(1);
    // Switched on only after the texts are loaded and the language is chosen. The localizer is
    // shared, so this reaches beyond the module.
    cxLocalizer->setActive(true);
}

// Runs the same statement as the connect handler, replacing the company set there; the value is
// not checked.
void TDataModule_Library::SetEmpresa(double codigo_empresa) {
    auto query = temporaryQuery(QStringLiteral("SetEmpresa"));
    query->paramByName(QStringLiteral("empresa")).setAsFloat(codigo_empresa);
    query->execSQL();
}

// Zero and negative codes stand for all companies and are answered without a query.
QString NomeEmpresa(double codigo_empresa) {
    if (codigo_empresa <= 0)
        return QStringLiteral("<Todas>");
    auto query = temporaryQuery(QStringLiteral("NomeEmpresa"));
    query->paramByName(QStringLiteral("empresa")).setAsFloat(codigo_empresa);
    query->open();
    const QString nome = query->fieldByName(QStringLiteral("NOME")).asString();
    query->close();
    return upperAsciiOnly(nome);
}

QVariant EmpresaAtual() {
    auto query = temporaryQuery(QStringLiteral("EmpresaAtual"));
    query->open();
    return QVariant(query->fieldByName(QStringLiteral("EMPRESA")).asInteger());
}

// The time is taken from the query's result, not from this machine's clock.
QDateTime DataHoraServidor() {
    auto query = temporaryQuery(QStringLiteral("DataHoraServidor"));
    query->open();
    const QDateTime agora = query->fieldByName(QStringLiteral("Data")).asDateTime();
    query->close();
    return agora;
}

// Each row becomes one "name=value" line ended by CR LF: NAME "*BDE*X" with C_VALUE "5" gives
// "X=5". The caller's string is replaced only after all rows are read, and no rows leave it empty.
void LeParametrosSessao(QString& parametros) {
    auto query = temporaryQuery(QStringLiteral("LeParametrosSessao"));
    query->open();
    QStringList lines;
    for (; !query->eof(); query->next()) {
        QString name = query->fieldByName(QStringLiteral("NAME")).asString();
        // Removes the marker wherever it occurs in the name, not just at the start.
        name.remove(SessionMarker, Qt::CaseSensitive);
        lines << name + u'=' + query->fieldByName(QStringLiteral("C_VALUE")).asString();
    }
    query->close();
    parametros.clear();
    for (const QString& line : lines)
        parametros += line + QStringLiteral("\r\n");

    // The same query object is reused, so the rows must be collected and the cursor closed before
    // this second statement is loaded.
    query->loadSql(QStringLiteral(":/data/sql/ApagaParametrosSessao.sql"));
    query->execSQL();
}
