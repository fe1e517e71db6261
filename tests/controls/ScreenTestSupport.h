#pragma once

#include "platform/data/DataSource.h"
#include "platform/data/Database.h"
#include "platform/data/Query.h"

#include "TempDatabase.h"

#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace screentest {

// A scratch database file reached as "Data_Base" through the engine, holding only what a case puts
// in it (a bare database accepts any login).
class ScratchDatabase {
public:
    ScratchDatabase();
    ~ScratchDatabase();

    void exec(const std::string& sql); // raw SQLite, for setting the case up
    // An open query over the statement, with a data source on it; both owned by the scratch database.
    platform::data::Query& openQuery(const QString& name, const QString& sql);
    platform::data::DataSource& sourceOf(platform::data::Query& query);

private:
    TempDatabase m_file;
    std::unique_ptr<platform::data::Database> m_database;
    std::vector<std::unique_ptr<platform::data::Query>> m_queries;
    std::vector<std::unique_ptr<platform::data::DataSource>> m_sources;
};

// Runs the action on the first modal widget that appears (checked every 20 ms), for answering message
// boxes and modal screens; gives up after the timeout so a failing case cannot hang the run.
void whenModal(std::function<void(QWidget*)> action, int timeoutMs = 5000);

// Shows the window, waits until it is active and gives the focus to the widget.
void showAndFocus(QWidget* window, QWidget* focus = nullptr);

// Where pictures of screens go when someone asks for them (ORVAN_SCREENSHOT_DIR); empty otherwise.
QString screenshotDir();

} // namespace screentest
