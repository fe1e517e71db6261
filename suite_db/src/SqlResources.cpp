#include "SqlResources.h"

#include "engine/Error.h"

#include <QFile>
#include <QString>

#include <mutex>

// Registration happens on its own when the library is shared; a static build needs the call.
static void initSqlResources() {
    Q_INIT_RESOURCE(sql);
}

namespace suite_db {

std::string sqlResource(const std::string& name) {
    static std::once_flag once;
    std::call_once(once, initSqlResources);
    QFile file(QStringLiteral(":/suite_db/sql/") + QString::fromStdString(name));
    if (!file.open(QIODevice::ReadOnly))
        throw engine::Error(engine::Error::Generic, "missing SQL resource " + name);
    return file.readAll().toStdString();
}

} // namespace suite_db
