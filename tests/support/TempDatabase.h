#pragma once

#include <engine/Settings.h>

#include <sqlite3.h>

#include <QTemporaryDir>

#include <stdexcept>
#include <string>
#include <vector>

// A bare database file with only the rows a case needs, reachable through the engine by an alias
// of its own. Bare databases accept any login.
class TempDatabase {
public:
    explicit TempDatabase(const std::string& alias = "TESTDB")
        : m_alias(alias) {
        m_path = m_dir.filePath(QStringLiteral("test.db")).toStdString();
        engine::Settings::instance().set("aliases", alias, m_path);
    }

    void exec(const std::string& sql, int (*callback)(void*, int, char**, char**) = nullptr,
              void* context = nullptr) {
        sqlite3* db = nullptr;
        if (sqlite3_open(m_path.c_str(), &db) != SQLITE_OK)
            throw std::runtime_error("cannot open " + m_path);
        char* error = nullptr;
        const int rc = sqlite3_exec(db, sql.c_str(), callback, context, &error);
        const std::string message = error ? error : "";
        sqlite3_free(error);
        sqlite3_close(db);
        if (rc != SQLITE_OK)
            throw std::runtime_error(message + " in: " + sql);
    }

    // The rows of a select read straight from the file, each as its values joined by '|' (NULL empty).
    std::vector<std::string> rows(const std::string& select) {
        std::vector<std::string> out;
        exec(
            select,
            [](void* rows, int count, char** values, char**) {
                std::string row;
                for (int i = 0; i < count; ++i) {
                    if (i > 0)
                        row += '|';
                    if (values[i])
                        row += values[i];
                }
                static_cast<std::vector<std::string>*>(rows)->push_back(row);
                return 0;
            },
            &out);
        return out;
    }

    const std::string& alias() const { return m_alias; }
    const std::string& path() const { return m_path; }

private:
    QTemporaryDir m_dir;
    std::string m_alias;
    std::string m_path;
};
