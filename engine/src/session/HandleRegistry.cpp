#include "session/HandleRegistry.h"

namespace engine {

HandleRegistry& HandleRegistry::instance() {
    static HandleRegistry registry;
    return registry;
}

Handle HandleRegistry::add(const std::shared_ptr<Session>& session) {
    std::lock_guard lock(m_mutex);
    // Step by 16 from an odd base, so that a handle never looks like an aligned pointer or null.
    m_lastHandle = m_lastHandle == 0 ? 0x5E551 : m_lastHandle + 16;
    m_sessions[m_lastHandle] = session;
    return reinterpret_cast<Handle>(m_lastHandle);
}

void HandleRegistry::remove(Handle handle) {
    std::lock_guard lock(m_mutex);
    m_sessions.erase(reinterpret_cast<std::uintptr_t>(handle));
}

std::shared_ptr<Session> HandleRegistry::find(Handle handle) const {
    std::lock_guard lock(m_mutex);
    const auto found = m_sessions.find(reinterpret_cast<std::uintptr_t>(handle));
    return found == m_sessions.end() ? nullptr : found->second.lock();
}

} // namespace engine
