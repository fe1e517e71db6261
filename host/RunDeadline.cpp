/*
 * Ends the process when a run outlasts its limit. A second thread sleeps until the destructor sets
 * the done flag or the limit passes. It then queues a call that lets the user-interface thread
 * name its front window and stop, and stops the process itself if that has not happened within the
 * grace time.
 */
#include "host/RunDeadline.h"

#include <QApplication>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace host {

namespace {

// How long the user-interface thread has to name its window before the watch ends the run alone.
constexpr std::chrono::seconds Grace{5};

// _Exit runs no destructors or exit handlers, which could block on whatever is stuck, and it need
// not flush streams, so both are flushed by hand.
[[noreturn]] void stop(const std::string& message) {
    std::fflush(stdout);
    std::fputs(message.c_str(), stderr);
    std::fflush(stderr);
    std::_Exit(RunDeadline::ExitCode);
}

} // namespace

// m_thread is the last member declared, so the message, mutex and flag exist before watch starts.
// A limit of 1500 ms reads as 1.5 s.
RunDeadline::RunDeadline(std::chrono::milliseconds limit, const QString& directory)
    : m_limit(limit)
    , m_message(QStringLiteral("orvan-host: the unattended run did not end within %1 s and was stopped; "
                               "the pictures taken so far are in %2")
                    .arg(static_cast<double>(limit.count()) / 1000.0)
                    .arg(directory)
                    .toStdString())
    , m_thread([this] { watch(); }) {}

RunDeadline::~RunDeadline() {
    {
        // Set under the mutex so that the change cannot fall between the watch's test of the flag
        // and its sleep, which would lose the wake-up.
        std::lock_guard lock(m_mutex);
        m_done = true;
    }
    m_ended.notify_all();
    m_thread.join();
}

void RunDeadline::watch() {
    std::unique_lock lock(m_mutex);
    if (m_ended.wait_for(lock, m_limit, [this] { return m_done; }))
        return;
    // Posting to the application is safe from any thread; the window is read on its own thread.
    const std::string message = m_message;
    QMetaObject::invokeMethod(
        qApp,
        [message] {
            QWidget* front = QApplication::activeModalWidget();
            if (front == nullptr)
                front = QApplication::activeWindow();
            std::string where;
            if (front != nullptr)
                where = " (waiting on the window " +
                        (front->objectName().isEmpty() ? QString::fromLatin1(front->metaObject()->className())
                                                       : front->objectName())
                            .toStdString() +
                        (front->windowTitle().isEmpty() ? std::string()
                                                        : " \"" + front->windowTitle().toStdString() + "\"") +
                        ")";
            stop(message + where + "\n");
        },
        Qt::QueuedConnection);
    // Waiting releases the mutex, so a run that ends during the grace time can still set the flag
    // and be joined.
    if (m_ended.wait_for(lock, Grace, [this] { return m_done; }))
        return;
    stop(m_message + " (the program no longer answered)\n");
}

} // namespace host
