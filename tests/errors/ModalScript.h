#pragma once

#include <QApplication>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

// Answers the modal windows that a call opens while it runs: each new one is recorded by name and
// handed to the script, which must close it. The script runs from a zero timer, outside the poll,
// so that it may open further modal windows of its own. A watchdog closes whatever is left, so
// that a failing case ends instead of hanging.
class ModalScript : public QObject {
public:
    using Answer = std::function<void(QWidget* modal)>;

    explicit ModalScript(Answer answer)
        : m_answer(std::move(answer)) {
        connect(&m_poll, &QTimer::timeout, this, &ModalScript::poll);
        m_poll.start(10);
        m_watchdog.setSingleShot(true);
        connect(&m_watchdog, &QTimer::timeout, this, [this] {
            m_timedOut = true;
            while (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        m_watchdog.start(20000);
    }

    const std::vector<std::string>& seen() const { return m_seen; }
    bool timedOut() const { return m_timedOut; }

protected:
    // A window is answered once per showing: it is remembered until it hides, so that one under a
    // nested window is not answered again when the nested one closes, and a reused dialog shown
    // again at once is answered again.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide)
            m_answered.removeAll(watched);
        return false;
    }

private:
    void poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible() || m_answered.contains(modal))
            return;
        m_answered.append(modal);
        modal->installEventFilter(this);
        connect(modal, &QObject::destroyed, this, [this](QObject* gone) { m_answered.removeAll(gone); });
        m_seen.push_back(modal->objectName().toStdString());
        QPointer<QWidget> target(modal);
        QTimer::singleShot(0, this, [this, target] {
            if (target)
                m_answer(target);
        });
    }

    Answer m_answer;
    QList<QObject*> m_answered; // only compared, never dereferenced
    QTimer m_poll;
    QTimer m_watchdog;
    std::vector<std::string> m_seen;
    bool m_timedOut = false;
};
