#pragma once

#include "engine/Connection.h"

#include "session/Session.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace engine {

// The process-wide table of live sessions behind the opaque handles. A handle is a number, never a
// pointer: an unknown or stale handle is looked up and refused, never dereferenced, and a new session
// never reuses the handle of a closed one.
class HandleRegistry {
public:
    static HandleRegistry& instance();

    Handle add(const std::shared_ptr<Session>& session);
    void remove(Handle handle);
    std::shared_ptr<Session> find(Handle handle) const; // nullptr when unknown or closed

private:
    mutable std::mutex m_mutex;
    std::uintptr_t m_lastHandle = 0;
    std::map<std::uintptr_t, std::weak_ptr<Session>> m_sessions;
};

} // namespace engine
