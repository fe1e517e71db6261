#pragma once

#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace host {

// Bounds an unattended run: when it has not ended in time, whatever holds it (a window no step
// closes, a statement that never returns), the program ends with a message that names the limit and
// a non-zero exit. The watch runs on a thread of its own, so a stuck user-interface thread cannot
// hold it; while that thread still turns its event loop, it names the window in front first.
class RunDeadline {
public:
    RunDeadline(std::chrono::milliseconds limit, const QString& directory);
    ~RunDeadline(); // the run ended in time
    RunDeadline(const RunDeadline&) = delete;
    RunDeadline& operator=(const RunDeadline&) = delete;

    static constexpr int ExitCode = 3;

private:
    void watch();

    std::chrono::milliseconds m_limit;
    std::string m_message;
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_done = false;
    std::thread m_thread;
};

} // namespace host
