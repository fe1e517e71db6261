#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <string>
#include <vector>

// Answers the modal windows a call opens, since the call only returns once they are closed: each
// one is recorded (name and, for a message box, its text) and closed. A watchdog closes whatever
// is left after a few seconds, so that a failing case ends instead of hanging.
class ModalWatcher : public QObject {
public:
    struct Seen {
        std::string name;
        std::string text;
    };

    ModalWatcher() {
        connect(&m_poll, &QTimer::timeout, this, &ModalWatcher::poll);
        m_poll.start(20);
        m_watchdog.setSingleShot(true);
        connect(&m_watchdog, &QTimer::timeout, this, [this] {
            m_timedOut = true;
            while (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        m_watchdog.start(10000);
    }

    const std::vector<Seen>& seen() const { return m_seen; }
    bool timedOut() const { return m_timedOut; }

private:
    void poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible())
            return;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            m_seen.push_back({box->objectName().toStdString(), box->text().toStdString()});
            box->button(box->standardButtons().testFlag(QMessageBox::Ok) ? QMessageBox::Ok : QMessageBox::No)
                ->click();
        } else {
            m_seen.push_back({modal->objectName().toStdString(), modal->windowTitle().toStdString()});
            modal->close();
        }
    }

    QTimer m_poll;
    QTimer m_watchdog;
    std::vector<Seen> m_seen;
    bool m_timedOut = false;
};
