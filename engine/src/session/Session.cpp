#include "session/Session.h"

#include "engine/Error.h"
#include "engine/Settings.h"

#include "odbc/OdbcSession.h"
#include "sqlite/ConnectionImpl.h"

namespace engine {

void RowStream::requireRow(bool onRow) {
    if (!onRow)
        throw Error(1002, "fetch out of sequence");
}

void RowStream::checkColumn(bool onRow, int column) const {
    requireRow(onRow);
    if (column < 0 || column >= columnCount())
        throw Error(1007, "variable not in select list");
}

std::shared_ptr<Session> openSession(const std::string& alias, const std::string& user,
                                     const std::string& password) {
    // An "odbc:" value may stand in the settings or be given as the alias itself, as a path may.
    const auto configured = Settings::instance().aliasPath(alias);
    if (const auto source = odbc::OdbcDataSource::parse(configured ? *configured : alias))
        return odbc::OdbcSession::open(alias, *source, user, password);
    return ConnectionImpl::open(alias, user, password);
}

} // namespace engine
