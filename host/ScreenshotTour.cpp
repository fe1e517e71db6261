#include "host/ScreenshotTour.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

#include <stdexcept>

namespace host {

ScreenshotTour::ScreenshotTour(const QString& directory, const QStringList& windows, QObject* parent)
    : QObject(parent)
    , m_directory(directory)
    , m_expected(windows) {
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, &ScreenshotTour::poll);
}

void ScreenshotTour::start() {
    if (!QDir().mkpath(m_directory))
        throw std::runtime_error("cannot create the screenshot folder " + m_directory.toStdString());
    m_timer.start();
}

void ScreenshotTour::poll() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        if (auto* box = qobject_cast<QMessageBox*>(window)) {
            capture(box, QStringLiteral("%1-%2").arg(box->objectName()).arg(++m_messageBoxes));
            if (QAbstractButton* answer = box->defaultButton() ? box->defaultButton() : box->escapeButton())
                answer->click();
            return;
        }
        const QString name = window->objectName();
        if (m_expected.contains(name)) {
            capture(window, name);
            m_expected.removeAll(name);
            window->close();
            return;
        }
    }
}

void ScreenshotTour::capture(QWidget* window, const QString& name) {
    // Let pending layout and paint events run so that the picture shows the settled screen.
    QApplication::processEvents();
    const QString path = QDir(m_directory).filePath(name + QStringLiteral(".png"));
    if (!window->grab().save(path, "PNG"))
        qWarning("orvan-host: cannot write %s", qUtf8Printable(path));
    else
        m_written << path;
}

} // namespace host
