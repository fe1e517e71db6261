// orvan-host: a host application of the suite. It opens the database with its own login, hands the
// connection and its parameters to the plug-in and opens the price-release screen.
//
//   orvan-host [--config FILE] [--alias A] [--user U] [--password-file F] [--company N] [--language N]
//              [--non-modal] [--screenshot DIR [--timeout SECONDS]] [--plugin PATH] [--pesquisa DIALOG]
//              [--erro-banco | --contabiliza]       (with ORVAN_DEMO_FAULTS=1 only)
//   orvan-host --help | --version

#include "host/ErrorRoad.h"
#include "host/HostSession.h"
#include "host/Plugin.h"
#include "host/RunDeadline.h"
#include "host/ScreenshotTour.h"
#include "host/SearchDemo.h"
#include "host/UnexpectedWindows.h"

#include <engine/Settings.h>
#include <orvan/version.h>
#include <suite_db/SuiteDb.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

#include <chrono>
#include <iostream>
#include <optional>
#include <string_view>

namespace {

struct Options {
    QString config;
    host::SessionOptions session;
    bool modal = true;
    QString screenshotDir;
    std::chrono::milliseconds timeout{0}; // how long an unattended run may take
    QString pluginPath;
    QString searchDialog;
    bool erroBanco = false;   // the list's search meets a database error
    bool contabiliza = false; // the list's search meets a failing online accounting
};

std::string setting(const char* key) {
    return engine::Settings::instance().value("library", key).value_or(std::string());
}

int wholeNumber(const QString& text, const char* option, int fallback) {
    if (text.isEmpty())
        return fallback;
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok)
        throw std::runtime_error(std::string(option) + " takes a whole number");
    return value;
}

// Long enough for the whole tour on a slow machine, with the sanitizers' build.
constexpr double DefaultTimeoutSeconds = 300;

std::chrono::milliseconds seconds(const QString& text, const char* option, double fallback) {
    double value = fallback;
    if (!text.isEmpty()) {
        bool ok = false;
        value = text.toDouble(&ok);
        if (!ok || !(value > 0) || value > 86400)
            throw std::runtime_error(std::string(option) + " takes a number of seconds, up to a day");
    }
    return std::chrono::milliseconds(static_cast<long long>(value * 1000));
}

// Qt takes -plugin (also written --plugin) for its own plug-ins before any parser of ours sees it,
// so our --plugin PATH and --plugin=PATH are taken out of the arguments before QApplication reads them.
std::optional<QString> takePluginOption(int& argc, char** argv) {
    std::optional<QString> path;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if ((argument == "--plugin" || argument == "-plugin") && i + 1 < argc)
            path = QString::fromLocal8Bit(argv[++i]);
        else if (argument.starts_with("--plugin="))
            path = QString::fromLocal8Bit(argument.substr(9).data());
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = nullptr;
    return path;
}

// Installed, the plug-in lies in the package's private folder; in the build tree, beside the host.
QString defaultPluginPath() {
    const QDir programDir(QCoreApplication::applicationDirPath());
    const QString installed =
        programDir.filePath(QStringLiteral(ORVAN_PLUGIN_DIR_FROM_BINDIR "/" ORVAN_PLUGIN_FILE_NAME));
    if (QFileInfo::exists(installed))
        return installed;
    return programDir.filePath(QStringLiteral(ORVAN_PLUGIN_FILE_NAME));
}

bool demoFaultsAllowed() {
    return qEnvironmentVariable("ORVAN_DEMO_FAULTS") == QLatin1String("1");
}

void describeOptions(QCommandLineParser& parser) {
    parser.setApplicationDescription(QStringLiteral("Opens the price-release screen of the plug-in."));
    parser.addHelpOption();
    parser.addVersionOption();
    struct OptionText {
        const char* name;
        const char* description;
        const char* valueName; // nullptr: a switch
    };
    const OptionText texts[] = {
        {"config", "Settings file (default: $ORVAN_CONFIG, else /etc/orvan-liberacao/orvan.ini).", "FILE"},
        {"alias", "Database alias (default: [library] server_name).", "ALIAS"},
        {"user", "Login (default: [library] user_name).", "USER"},
        {"password-file", "File whose first line is the password (default: [library] password).", "FILE"},
        {"company", "Company of the session (default 1).", "N"},
        {"language", "Language number handed to the plug-in (default 1).", "N"},
        {"non-modal", "Show the screen without waiting in the plug-in.", nullptr},
        {"screenshot", "Render the screens to PNG files in DIR instead of waiting for a person.", "DIR"},
        {"timeout", "With --screenshot: stop the run with an error after SECONDS (default 300).", "SECONDS"},
        {"plugin", "The plug-in (default: the installed one, or the one beside this program).", "PATH"},
        {"pesquisa",
         "Open a search dialog on the demo data instead: global, global2, global5 or global5report.",
         "DIALOG"},
    };
    // Faults planted in the session to show the error roads on the demo: a site's operator has no use
    // for them, so they exist only where the environment asks for them (scripts/run.sh does).
    const OptionText demoFaults[] = {
        {"erro-banco", "Make the list's search fail with a database error (this session only).", nullptr},
        {"contabiliza", "Run the online accounting on the demo's orders and inside the list's search.",
         nullptr},
    };
    for (const OptionText& text : texts)
        parser.addOption(QCommandLineOption(QString::fromLatin1(text.name),
                                            QString::fromUtf8(text.description),
                                            QString::fromLatin1(text.valueName)));
    if (demoFaultsAllowed()) {
        for (const OptionText& text : demoFaults)
            parser.addOption(
                QCommandLineOption(QString::fromLatin1(text.name), QString::fromUtf8(text.description)));
    }
    // Known only to be refused with the reason.
    QCommandLineOption password(QStringLiteral("password"), QString(), QStringLiteral("PASSWORD"));
    password.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(password);
}

Options parseOptions(const QStringList& arguments, const std::optional<QString>& pluginPath) {
    QCommandLineParser parser;
    describeOptions(parser);
    parser.process(arguments);
    const auto value = [&](const char* name) {
        return parser.value(QString::fromLatin1(name));
    };
    const auto isSet = [&](const char* name) {
        return parser.isSet(QString::fromLatin1(name));
    };
    const auto textOr = [&](const char* name, const char* settingKey) {
        return isSet(name) ? value(name).toStdString() : setting(settingKey);
    };

    Options options;
    options.config = value("config");
    if (options.config.isEmpty())
        options.config = qEnvironmentVariable("ORVAN_CONFIG");
    if (!options.config.isEmpty())
        engine::Settings::instance().load(options.config.toStdString());

    options.session.alias = textOr("alias", "server_name");
    options.session.user = textOr("user", "user_name");
    if (isSet("password"))
        throw std::runtime_error(engine::PasswordOnCommandLine);
    options.session.password = isSet("password-file")
                                   ? engine::readPasswordFile(value("password-file").toStdString())
                                   : setting("password");
    options.session.rolePassword = setting("role_password");
    options.session.company = wholeNumber(value("company"), "--company", 1);
    options.session.language = wholeNumber(value("language"), "--language", 1);
    options.modal = !isSet("non-modal");
    options.screenshotDir = value("screenshot");
    options.timeout = seconds(value("timeout"), "--timeout", DefaultTimeoutSeconds);
    options.searchDialog = value("pesquisa");
    options.erroBanco = demoFaultsAllowed() && isSet("erro-banco");
    options.contabiliza = demoFaultsAllowed() && isSet("contabiliza");
    options.pluginPath = pluginPath ? *pluginPath : defaultPluginPath();
    return options;
}

// --help and --version print and exit: they must work where no window system is reachable.
bool asksOnlyForText(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "-h" || argument == "--help" || argument == "-?" || argument == "--help-all" ||
            argument == "-v" || argument == "--version")
            return true;
    }
    return false;
}

bool wantsScreenshots(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).starts_with("--screenshot"))
            return true;
    return false;
}

// The pictures were taken, but not all of them show what the run was meant to show.
void reportProblems(const host::UnexpectedWindows& unexpected, const QStringList& missing = {}) {
    QStringList problems;
    if (!unexpected.empty())
        problems << QStringLiteral("windows no step of the run expected were pictured and closed:\n") +
                        unexpected.report();
    if (!missing.isEmpty())
        problems << QStringLiteral("these screens never showed: ") + missing.join(u' ');
    if (!problems.isEmpty())
        throw std::runtime_error(problems.join(u'\n').toStdString());
}

int run(QApplication& application, const std::optional<QString>& pluginPath) {
    const Options options = parseOptions(QApplication::arguments(), pluginPath);
    if (options.session.alias.empty())
        throw std::runtime_error("no database alias: pass --alias or set [library] server_name");

    // An unattended run waits for nobody: a window no step expects is pictured and closed, and the
    // run as a whole ends in bounded time whatever holds it.
    std::optional<host::RunDeadline> deadline;
    if (!options.screenshotDir.isEmpty())
        deadline.emplace(options.timeout, options.screenshotDir);
    host::UnexpectedWindows unexpected(options.screenshotDir);

    suite_db::install();
    engine::Connection connection = host::openSession(options.session);
    host::writeSessionRows(connection, host::sessionParameters(options.session));

    host::Plugin plugin(options.pluginPath.toStdString());
    plugin.dbSync(0, connection.handle(), 0);

    if (!options.searchDialog.isEmpty()) {
        std::cout << qPrintable(
                         host::runSearchDemo(plugin, options.searchDialog, options.screenshotDir, unexpected))
                  << "\n";
        plugin.libExit();
        connection.close();
        reportProblems(unexpected);
        return 0;
    }

    std::unique_ptr<host::ScreenshotTour> tour;
    if (!options.screenshotDir.isEmpty()) {
        tour = std::make_unique<host::ScreenshotTour>(options.screenshotDir, unexpected);
        tour->start();
    }
    if (options.erroBanco)
        host::plantDatabaseError(connection);
    if (options.contabiliza)
        host::plantOnlineAccounting(connection, options.session.company);
    plugin.exLiberacaoCotaOC(0, options.modal);
    if (!options.modal)
        application.exec();
    std::unique_ptr<host::ErrorScreenshotTour> errorTour;
    if (tour) {
        // The error road: both faults in turn, each met by the list's first search while the list
        // opens without waiting; the error's own windows are modal and answered before the call returns.
        tour->stop();
        errorTour = std::make_unique<host::ErrorScreenshotTour>(options.screenshotDir, unexpected);
        host::plantDatabaseError(connection);
        plugin.exLiberacaoCotaOC(0, false);
        host::plantOnlineAccounting(connection, options.session.company);
        plugin.exLiberacaoCotaOC(0, false);
        errorTour->closeListScreens();
    }
    host::removePlantedFault(connection);
    plugin.libExit();
    connection.close();

    if (tour) {
        for (const QString& path : tour->written())
            std::cout << qPrintable(path) << "\n";
        for (const QString& path : errorTour->written())
            std::cout << qPrintable(path) << "\n";
        for (const QString& path : unexpected.written())
            std::cout << qPrintable(path) << "\n";
        reportProblems(unexpected, tour->missing() + errorTour->missing());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (wantsScreenshots(argc, argv))
        host::ScreenshotTour::preparePlatform();
    const std::optional<QString> pluginPath = takePluginOption(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVAN_VERSION_STRING));
    if (asksOnlyForText(argc, argv)) {
        QCoreApplication application(argc, argv);
        QCommandLineParser parser;
        describeOptions(parser);
        parser.process(application); // prints and exits
        return 0;
    }
    QApplication application(argc, argv);
    try {
        return run(application, pluginPath);
    } catch (const std::exception& error) {
        std::cerr << "orvan-host: " << error.what() << "\n";
        return 1;
    }
}
