#pragma once

#include <engine/Connection.h>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

class QWidget;

namespace host {

class UnexpectedWindows;

// Faults the host can plant in its own session so that the plug-in meets a real database error under
// a screen's handler, the way a broken installation or a failing online accounting would show it.
// Each is a temporary view in place of the table the list screen reads its parameters from on every
// search: it lives in this session only and nothing is written to the database file.
//
// A database error: the view reads a table that does not exist (ORA-00942).
void plantDatabaseError(const engine::Connection& connection);
// The online accounting: PKG_CTB_ONLINE.CONTABILIZA first runs for some of the company's purchase
// orders (each failure notes its inconsistency, as the suite's accounting does), then the view runs
// it once more inside the list's search, whose error carries the accounting's CTB_ONLINE mark.
void plantOnlineAccounting(const engine::Connection& connection, int company);
void removePlantedFault(const engine::Connection& connection);

// Takes the pictures of the error road for --screenshot: the error dialog, the inconsistency
// screen and the first page of its report (printed to PDF through the screen's own button and
// turned into a PNG with poppler's pdftoppm). Any other modal window goes to the unexpected
// windows; the lists the road opened without waiting are closed with closeListScreens.
class ErrorScreenshotTour : public QObject {
    Q_OBJECT
public:
    ErrorScreenshotTour(const QString& directory, UnexpectedWindows& unexpected, QObject* parent = nullptr);

    QStringList written() const { return m_written; }
    QStringList missing() const;
    static void closeListScreens();

private:
    void poll();
    void onErrorDialog(QWidget* dialog);
    void onInconsistencies(QWidget* screen);
    void onFileDialog(QWidget* dialog);
    void reportToPng();
    void capture(QWidget* window, const QString& name);

    QString m_directory;
    UnexpectedWindows& m_unexpected;
    QStringList m_written;
    QTimer m_timer;
};

} // namespace host
