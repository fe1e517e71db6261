#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cups/cups.h>

#include <stdexcept>
#include <string>

#include <unistd.h>

// A CUPS scheduler of the test's own, as an office has one: a cupsd with its own configuration,
// spool and logs in a temporary folder, listening on a local socket only, with a virtual PDF printer
// (Debian's cups-pdf) whose files land in that folder. The process's CUPS calls are pointed at it for
// as long as it lives. It runs under a time limit, so that it ends even if the test dies, and is
// stopped by its process id when the test ends.
class CupsServer {
public:
    // Why the scheduler cannot run here, or empty. cupsd runs the PDF printer's backend as root only.
    static std::string whyUnavailable() {
        if (geteuid() != 0)
            return "the CUPS scheduler and its PDF printer run as root only";
        for (const char* file : {"/usr/sbin/cupsd", "/usr/lib/cups/backend/cups-pdf", CupsPdfPpd})
            if (!QFileInfo::exists(QString::fromLatin1(file)))
                return std::string(file) + " is missing: scripts/install-deps.sh installs it";
        return {};
    }

    CupsServer() {
        if (!m_dir.isValid())
            throw std::runtime_error("no temporary folder for the scheduler");
        // The filters run as the scheduler's user (lp): they walk into the folder and write its temp.
        QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                                QFile::ExeOther);
        for (const char* sub : {"etc", "log", "out", "spool", "tmp", "cache", "state"})
            QDir(m_dir.path()).mkdir(QString::fromLatin1(sub));
        exec("chown", {"root:lp", path("tmp"), path("spool"), path("cache"), path("state")});
        exec("chmod", {"1770", path("tmp")});
        write("etc/cupsd.conf", QStringLiteral("Listen %1\n"
                                               "LogLevel info\n"
                                               "WebInterface No\n"
                                               "Browsing No\n"
                                               "DefaultAuthType None\n"
                                               "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                               "<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                                               "  </Limit>\n</Policy>\n")
                                    .arg(socket()));
        write("etc/cups-files.conf",
              QStringLiteral("ServerRoot %1\nRequestRoot %2\nTempDir %3\nCacheDir %4\n"
                             "StateDir %5\nAccessLog %6\nErrorLog %7\nPageLog %8\n")
                  .arg(path("etc"), path("spool"), path("tmp"), path("cache"), path("state"),
                       path("log/access_log"), path("log/error_log"), path("log/page_log")));
        // At most five minutes, whatever happens to the test.
        m_daemon.start(QStringLiteral("timeout"),
                       {QStringLiteral("--kill-after=5"), QStringLiteral("300"),
                        QStringLiteral("/usr/sbin/cupsd"), QStringLiteral("-f"), QStringLiteral("-c"),
                        path("etc/cupsd.conf"), QStringLiteral("-s"), path("etc/cups-files.conf")});
        if (!m_daemon.waitForStarted(5000))
            throw std::runtime_error("cupsd did not start");
        const QDeadlineTimer deadline(10000);
        while (!QFileInfo::exists(socket())) {
            if (deadline.hasExpired() || m_daemon.state() != QProcess::Running)
                throw std::runtime_error("cupsd did not come up: " + log());
            QThread::msleep(50);
        }
        cupsSetServer(socket().toUtf8().constData());
    }

    ~CupsServer() {
        cupsSetServer(nullptr);
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(10000)) {
            m_daemon.kill();
            m_daemon.waitForFinished(5000);
        }
        if (!m_queue.isEmpty())
            QFile::remove(cupsPdfConfig());
    }

    CupsServer(const CupsServer&) = delete;
    CupsServer& operator=(const CupsServer&) = delete;

    QString socket() const { return path("cups.sock"); }
    QString outputFolder() const { return path("out"); }

    // A virtual PDF printer, enabled and accepting jobs. cups-pdf reads a queue's settings from the
    // system's CUPS folder only, by the name in its device address: the file is removed at the end.
    void addPdfQueue(const QString& name) {
        m_queue = name;
        QFile config(cupsPdfConfig());
        if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw std::runtime_error("cannot write " + cupsPdfConfig().toStdString());
        config.write(QStringLiteral("Out %1\nAnonDirName %1\nSpool %2\nLog %3\nGrp lp\n")
                         .arg(path("out"), path("cups-pdf-spool"), path("log"))
                         .toUtf8());
        config.close();
        admin("lpadmin",
              {"-p", name, "-E", "-v", "cups-pdf:/" + name, "-P", QString::fromLatin1(CupsPdfPpd)});
    }

    // One of CUPS's administration commands (lpadmin, cupsenable, cupsreject...) on this scheduler.
    void admin(const char* command, const QStringList& arguments) {
        exec(command, QStringList{QStringLiteral("-h"), socket()} + arguments);
    }

    // The PDF the queue wrote, once no job is left pending; empty if none came within the time.
    QString waitForPdf(int timeoutMs) {
        const QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            const QStringList files = QDir(path("out")).entryList({QStringLiteral("*.pdf")}, QDir::Files);
            cups_job_t* jobs = nullptr;
            const int pending = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ACTIVE);
            cupsFreeJobs(pending, jobs);
            if (!files.isEmpty() && pending == 0)
                return QDir(path("out")).filePath(files.first());
            QCoreApplication::processEvents();
            QThread::msleep(100);
        }
        return {};
    }

    std::string log() const {
        QFile file(path("log/error_log"));
        return file.open(QIODevice::ReadOnly) ? file.readAll().right(4000).toStdString()
                                              : std::string("(no log)");
    }

private:
    static constexpr const char* CupsPdfPpd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";

    QString path(const char* relative) const { return m_dir.filePath(QString::fromLatin1(relative)); }
    QString cupsPdfConfig() const { return QStringLiteral("/etc/cups/cups-pdf-%1.conf").arg(m_queue); }

    void write(const char* relative, const QString& text) const {
        QFile file(path(relative));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw std::runtime_error(std::string("cannot write ") + relative);
        file.write(text.toUtf8());
    }

    static void exec(const char* program, const QStringList& arguments) {
        QProcess process;
        process.start(QString::fromLatin1(program), arguments);
        if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0)
            throw std::runtime_error(std::string(program) + " " + arguments.join(u' ').toStdString() +
                                     " failed: " + process.readAllStandardError().toStdString());
    }

    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_queue;
};
