#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

class QWidget;

namespace host {

class UnexpectedWindows;

// Renders a window to DIR/<name>.png once pending layout and paint events have run; returns the path,
// or an empty text (after a warning) when the file cannot be written.
QString writePicture(QWidget* window, const QString& directory, const QString& name);

// Walks the price-release screens instead of waiting for a person, through their own buttons as an
// operator would, and renders every step to DIR/<name>.png: the list, the detail of its first order
// (with a release attempt, so that the release's messages show), then the detail of an order of the
// next company in the list (the demo's company in negotiation mode), and closes everything so that
// the plug-in's call returns. Every message box is rendered and answered: Yes to a confirmation, OK
// otherwise. Any other modal window goes to the unexpected windows, which picture and close it.
class ScreenshotTour : public QObject {
    Q_OBJECT
public:
    ScreenshotTour(const QString& directory, UnexpectedWindows& unexpected, QObject* parent = nullptr);

    // Before the application object exists: unless a platform was chosen, the pictures are taken on
    // the offscreen platform with one screen of an operator's size, 1366 × 768 (its default screen is
    // 800 × 800, which shows a maximized screen cramped); and the platform's remark that it cannot
    // pass size hints to a window manager, once per window, stays off the terminal.
    static void preparePlatform();
    static constexpr int ScreenWidth = 1366;
    static constexpr int ScreenHeight = 768;

    void start();
    void stop() { m_timer.stop(); } // later calls of the plug-in are left to another tour
    QStringList written() const { return m_written; }
    // The screens every tour must reach; empty when the tour saw them all.
    QStringList missing() const;

private:
    void poll();
    void onMessageBox(QWidget* box);
    void onList(QWidget* list);
    void onDetail(QWidget* detail);
    void capture(QWidget* window, const QString& name);

    QString m_directory;
    UnexpectedWindows& m_unexpected;
    QStringList m_written;
    QTimer m_timer;
    int m_messageBoxes = 0;
    int m_listVisits = 0;
};

} // namespace host
