// The plug-in's load as a host sees it, from dlopen to the end of the load sequence, measured in
// one run beside the share of it that the SOAP catalogue's load steps take. The catalogue must not
// make the library slow to load: its steps may take at most as long as the rest of the load.
//
//     bench_load [PLUGIN]      (default: liborvan_liberacao.so beside this program)
//
// Prints the three figures and the ratio; exits with 1 when the ratio is above 1.0. A plug-in is
// loaded once per process, so each run is one sample: run it several times for a spread.
#include "RatioReporter.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <dlfcn.h>

#include <chrono>
#include <cstdio>

namespace {

qint64 g_catalogueNs = -1;
QtMessageHandler g_previousHandler = nullptr;

// The library reports its catalogue's share on the category "orvan.load"; everything else goes on
// to Qt's own handler.
void catchLoadReport(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    static const QRegularExpression report(QStringLiteral("^SOAP catalogue load steps: (\\d+) ns$"));
    const QRegularExpressionMatch match = report.match(message);
    if (context.category && qstrcmp(context.category, "orvan.load") == 0 && match.hasMatch()) {
        g_catalogueNs = match.captured(1).toLongLong();
        return;
    }
    g_previousHandler(type, context, message);
}

QString pluginPath(int argc, char** argv) {
    if (argc > 1)
        return QString::fromLocal8Bit(argv[1]);
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath())
        .dir()
        .filePath(QStringLiteral("liborvan_liberacao.so"));
}

double milliseconds(qint64 ns) {
    return static_cast<double>(ns) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The host's application object exists before it loads the plug-in.
    QApplication application(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("orvan.load.debug=true"));
    g_previousHandler = qInstallMessageHandler(catchLoadReport);

    bench::printBaseline("the rest of the plug-in's load, dlopen to the end of its load sequence");
    const QByteArray path = pluginPath(argc, argv).toLocal8Bit();
    const auto start = std::chrono::steady_clock::now();
    void* library = dlopen(path.constData(), RTLD_NOW | RTLD_NODELETE);
    const auto end = std::chrono::steady_clock::now();
    if (library == nullptr) {
        std::fprintf(stderr, "bench_load: cannot load %s: %s\n", path.constData(), dlerror());
        return 2;
    }
    if (g_catalogueNs < 0) {
        std::fprintf(stderr, "bench_load: the plug-in did not report its catalogue's load steps\n");
        return 2;
    }
    const qint64 wholeNs = std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count();
    const qint64 restNs = wholeNs - g_catalogueNs;
    const double ratio = restNs > 0 ? static_cast<double>(g_catalogueNs) / static_cast<double>(restNs) : 0.0;
    std::printf("plug-in load, dlopen to the end of the load sequence: %10.3f ms\n", milliseconds(wholeNs));
    std::printf("  SOAP catalogue's load steps (13 units):             %10.3f ms\n",
                milliseconds(g_catalogueNs));
    std::printf("  the rest of the load:                               %10.3f ms\n", milliseconds(restNs));
    std::printf("ratio catalogue / rest: %.3f (limit 1.0) %s\n", ratio, ratio <= 1.0 ? "ok" : "TOO SLOW");
    bench::printRatio("SOAP catalogue's load steps / the rest of the load (wall)", ratio, 1.0);
    return ratio <= 1.0 ? 0 : 1;
}
