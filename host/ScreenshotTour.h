#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace host {

// Walks the screens the plug-in shows instead of waiting for a person: each window named in the
// tour is rendered to DIR/<name>.png as soon as it is up, then closed, which lets the plug-in's
// call return. A message box that turns up is rendered too and answered with its default button.
class ScreenshotTour : public QObject {
    Q_OBJECT
public:
    ScreenshotTour(const QString& directory, const QStringList& windows, QObject* parent = nullptr);

    void start();
    QStringList written() const { return m_written; }
    QStringList missing() const { return m_expected; }

private:
    void poll();
    void capture(QWidget* window, const QString& name);

    QString m_directory;
    QStringList m_expected;
    QStringList m_written;
    QTimer m_timer;
    int m_messageBoxes = 0;
};

} // namespace host
