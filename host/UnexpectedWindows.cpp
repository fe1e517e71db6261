#include "host/UnexpectedWindows.h"

#include "host/ScreenshotTour.h"

#include <QEvent>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace host {

namespace {

QString nameOf(const QWidget* window) {
    if (!window->objectName().isEmpty())
        return window->objectName();
    return QString::fromLatin1(window->metaObject()->className());
}

// What the window says, on one line: a message box's text, or the first text area of a dialog
// (the error dialog keeps its message in one).
QString textOf(QWidget* window) {
    QString text;
    if (auto* box = qobject_cast<QMessageBox*>(window))
        text = box->text();
    else if (auto* area = window->findChild<QPlainTextEdit*>())
        text = area->toPlainText();
    return text.simplified();
}

} // namespace

UnexpectedWindows::UnexpectedWindows(const QString& directory, QObject* parent)
    : QObject(parent)
    , m_directory(directory) {}

void UnexpectedWindows::handle(QWidget* window) {
    if (m_closing.contains(window))
        return;
    m_closing.append(window);
    window->installEventFilter(this);
    connect(window, &QObject::destroyed, this, [this](QObject* gone) { m_closing.removeAll(gone); });

    const QString name = nameOf(window);
    const QString path =
        writePicture(window, m_directory, QStringLiteral("inesperada-%1-%2").arg(m_met.size() + 1).arg(name));
    if (!path.isEmpty())
        m_written << path;
    QString line = name;
    if (!window->windowTitle().isEmpty())
        line += QStringLiteral(" \"") + window->windowTitle() + u'"';
    if (const QString text = textOf(window); !text.isEmpty())
        line += QStringLiteral(": ") + text;
    if (!path.isEmpty())
        line += QStringLiteral(" (") + path + u')';
    m_met << line;

    // Closed from an event of its own: the window's modal run returns only after this poll.
    QPointer<QWidget> target(window);
    QTimer::singleShot(0, window, [target] {
        if (target)
            target->close();
    });
}

bool UnexpectedWindows::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Hide) {
        m_closing.removeAll(watched);
        watched->removeEventFilter(this);
    }
    return false;
}

QString UnexpectedWindows::report() const {
    return m_met.join(u'\n');
}

} // namespace host
