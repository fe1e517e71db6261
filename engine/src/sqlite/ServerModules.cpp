/*
 * Keeps the process-wide server state behind one mutex: the registered modules, the clock offset
 * and the user of each open database. Each access locks only for its own short step and hands out
 * copies, so callers work on the result without holding the lock.
 */
#include "sqlite/ServerModules.h"

#include "engine/Settings.h"

#include <ctime>
#include <map>
#include <mutex>
#include <optional>

namespace engine {

namespace {
struct Registry {
    std::mutex mutex;
    std::vector<ServerModule> modules;
    std::optional<long long> clockOffset;
    std::map<sqlite3*, std::string> sessionUsers;
};

// The function-local static is built on first use, so a module may register while other static
// objects are still being constructed.
Registry& registry() {
    static Registry instance;
    return instance;
}

long long configuredClockOffset() {
    try {
        const auto configured = Settings::instance().value("server", "clock_offset_seconds");
        return configured ? parseInteger(*configured).value_or(0) : 0;
    } catch (const std::exception&) {
        // A malformed or refused setting must not stop the clock; the settings error surfaces
        // where the settings are read for a connection.
        return 0;
    }
}
} // namespace

void registerServerModule(ServerModule module) {
    std::lock_guard lock(registry().mutex);
    registry().modules.push_back(std::move(module));
}

std::vector<ServerModule> registeredServerModules() {
    std::lock_guard lock(registry().mutex);
    return registry().modules;
}

void setServerClockOffsetSeconds(long long seconds) {
    std::lock_guard lock(registry().mutex);
    registry().clockOffset = seconds;
}

long long serverClockOffsetSeconds() {
    {
        // The inner block drops the lock before the settings are read. An offset set to 0 by call
        // still counts as set and overrides the configured one.
        std::lock_guard lock(registry().mutex);
        if (registry().clockOffset)
            return *registry().clockOffset;
    }
    return configuredClockOffset();
}

DateTime serverNow() {
    // The offset is added before the split into fields, so carries come out right: 23:59:50 plus
    // 20 seconds is 00:00:10 on the next day.
    const std::time_t now = std::time(nullptr) + static_cast<std::time_t>(serverClockOffsetSeconds());
    std::tm local{};
#if defined(_WIN32)
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

void rememberSessionUser(sqlite3* db, const std::string& user) {
    std::lock_guard lock(registry().mutex);
    registry().sessionUsers[db] = user;
}

// Forgetting a handle that is not listed does nothing, which lets both logoff and the closing of
// the database call this.
void forgetSessionUser(sqlite3* db) {
    std::lock_guard lock(registry().mutex);
    registry().sessionUsers.erase(db);
}

std::string sessionUser(sqlite3* db) {
    std::lock_guard lock(registry().mutex);
    const auto found = registry().sessionUsers.find(db);
    return found == registry().sessionUsers.end() ? std::string() : found->second;
}

} // namespace engine
