#include "Session.h"

#include "engine/Settings.h"

#include "ConnectionImpl.h"
#include "odbc/OdbcSession.h"

namespace engine {

std::shared_ptr<Session> openSession(const std::string& alias, const std::string& user,
                                     const std::string& password) {
    // An "odbc:" value may stand in the settings or be given as the alias itself, as a path may.
    const auto configured = Settings::instance().aliasPath(alias);
    if (const auto source = odbc::OdbcDataSource::parse(configured ? *configured : alias))
        return odbc::OdbcSession::open(alias, *source, user, password);
    return ConnectionImpl::open(alias, user, password);
}

} // namespace engine
