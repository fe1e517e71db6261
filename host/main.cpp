// orvan-host: a host application of the suite. It opens the database with its own login, hands the
// connection and its parameters to the plug-in and opens the price-release screen.
//
//   orvan-host [--config FILE] [--alias A] [--user U] [--password P] [--company N] [--language N]
//              [--non-modal] [--screenshot DIR] [--plugin PATH]

#include "host/HostSession.h"
#include "host/Plugin.h"
#include "host/ScreenshotTour.h"

#include <engine/Settings.h>
#include <suite_db/SuiteDb.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>

#include <iostream>

namespace {

struct Options {
    QString config;
    host::SessionOptions session;
    bool modal = true;
    QString screenshotDir;
    QString pluginPath;
};

std::string setting(const char* key) {
    return engine::Settings::instance().value("library", key).value_or(std::string());
}

int wholeNumber(QCommandLineParser& parser, const QCommandLineOption& option, int fallback) {
    if (!parser.isSet(option))
        return fallback;
    bool ok = false;
    const int value = parser.value(option).toInt(&ok);
    if (!ok)
        throw std::runtime_error("--" + option.names().first().toStdString() + " takes a whole number");
    return value;
}

Options parseOptions(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Opens the price-release screen of the plug-in."));
    parser.addHelpOption();
    const QCommandLineOption config(QStringLiteral("config"),
                                    QStringLiteral("Settings file (default: $ORVAN_CONFIG)."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption alias(QStringLiteral("alias"),
                                   QStringLiteral("Database alias (default: [library] server_name)."),
                                   QStringLiteral("ALIAS"));
    const QCommandLineOption user(QStringLiteral("user"),
                                  QStringLiteral("Login (default: [library] user_name)."),
                                  QStringLiteral("USER"));
    const QCommandLineOption password(QStringLiteral("password"),
                                      QStringLiteral("Password (default: [library] password)."),
                                      QStringLiteral("PASSWORD"));
    const QCommandLineOption company(QStringLiteral("company"),
                                     QStringLiteral("Company of the session (default 1)."),
                                     QStringLiteral("N"));
    const QCommandLineOption language(QStringLiteral("language"),
                                      QStringLiteral("Language number handed to the plug-in (default 1)."),
                                      QStringLiteral("N"));
    const QCommandLineOption nonModal(QStringLiteral("non-modal"),
                                      QStringLiteral("Show the screen without waiting in the plug-in."));
    const QCommandLineOption screenshot(
        QStringLiteral("screenshot"),
        QStringLiteral("Render the screens to PNG files in DIR instead of waiting for a person."),
        QStringLiteral("DIR"));
    const QCommandLineOption plugin(QStringLiteral("plugin"),
                                    QStringLiteral("The plug-in (default: beside this program)."),
                                    QStringLiteral("PATH"));
    parser.addOptions({config, alias, user, password, company, language, nonModal, screenshot, plugin});
    parser.process(arguments);

    Options options;
    options.config = parser.value(config);
    if (options.config.isEmpty())
        options.config = qEnvironmentVariable("ORVAN_CONFIG");
    if (!options.config.isEmpty())
        engine::Settings::instance().load(options.config.toStdString());
    else
        engine::Settings::instance().loadFromEnvironment();

    options.session.alias = parser.isSet(alias) ? parser.value(alias).toStdString() : setting("server_name");
    options.session.user = parser.isSet(user) ? parser.value(user).toStdString() : setting("user_name");
    options.session.password =
        parser.isSet(password) ? parser.value(password).toStdString() : setting("password");
    options.session.rolePassword = setting("role_password");
    options.session.company = wholeNumber(parser, company, 1);
    options.session.language = wholeNumber(parser, language, 1);
    options.modal = !parser.isSet(nonModal);
    options.screenshotDir = parser.value(screenshot);
    options.pluginPath =
        parser.isSet(plugin)
            ? parser.value(plugin)
            : QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("liborvan_liberacao.so"));
    return options;
}

bool wantsScreenshots(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).starts_with("--screenshot"))
            return true;
    return false;
}

int run(QApplication& application) {
    const Options options = parseOptions(QApplication::arguments());
    if (options.session.alias.empty())
        throw std::runtime_error("no database alias: pass --alias or set [library] server_name");

    suite_db::install();
    engine::Connection connection = host::openSession(options.session);
    host::writeSessionRows(connection, host::sessionParameters(options.session));

    host::Plugin plugin(options.pluginPath.toStdString());
    plugin.dbSync(0, connection.handle(), 0);

    std::unique_ptr<host::ScreenshotTour> tour;
    if (!options.screenshotDir.isEmpty()) {
        tour = std::make_unique<host::ScreenshotTour>(options.screenshotDir,
                                                      QStringList{QStringLiteral("F_LiberacaoCotaOC")});
        tour->start();
    }
    plugin.exLiberacaoCotaOC(0, options.modal);
    if (!options.modal)
        application.exec();
    plugin.libExit();
    connection.close();

    if (tour) {
        for (const QString& path : tour->written())
            std::cout << qPrintable(path) << "\n";
        if (!tour->missing().isEmpty())
            throw std::runtime_error("these screens never showed: " +
                                     tour->missing().join(u' ').toStdString());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (wantsScreenshots(argc, argv) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    try {
        return run(application);
    } catch (const std::exception& error) {
        std::cerr << "orvan-host: " << error.what() << "\n";
        return 1;
    }
}
