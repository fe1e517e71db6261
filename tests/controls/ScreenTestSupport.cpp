/*
 * Supports the screen tests with a database that a case can fill with raw SQL and then read
 * through the platform's own query classes, plus helpers for focus and modal windows. The
 * constructor names the database that openQuery later refers to, and the scratch object keeps all
 * queries and sources it hands out until it is destroyed.
 */
#include "ScreenTestSupport.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <stdexcept>

namespace screentest {

ScratchDatabase::ScratchDatabase()
    : m_file("SCREENTEST") {
    exec("SELECT 1");
    m_database = std::make_unique<platform::data::Database>();
    m_database->setDatabaseName(QStringLiteral("Data_Base"));
    m_database->setLoginPrompt(false);
    m_database->setParams({QStringLiteral("SERVER NAME=SCREENTEST"), QStringLiteral("USER NAME=TESTE"),
                           QStringLiteral("PASSWORD=TESTE")});
}

ScratchDatabase::~ScratchDatabase() {
    // Released from the dependents down: sources refer to queries, and queries to the database.
    m_sources.clear();
    m_queries.clear();
    m_database.reset();
}

void ScratchDatabase::exec(const std::string& sql) {
    m_file.exec(sql);
}

platform::data::Query& ScratchDatabase::openQuery(const QString& name, const QString& sql) {
    auto query = std::make_unique<platform::data::Query>();
    query->setObjectName(name);
    query->setDatabaseName(QStringLiteral("Data_Base"));
    query->setSql(sql.split(u'\n'));
    query->open();
    // The vector owns pointers, so the reference returned stays valid when later calls make the
    // vector grow.
    m_queries.push_back(std::move(query));
    return *m_queries.back();
}

platform::data::DataSource& ScratchDatabase::sourceOf(platform::data::Query& query) {
    auto source = std::make_unique<platform::data::DataSource>();
    source->setDataSet(&query);
    m_sources.push_back(std::move(source));
    return *m_sources.back();
}

void whenModal(std::function<void(QWidget*)> action, int timeoutMs) {
    auto* timer = new QTimer(qApp);
    auto elapsed = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, elapsed, timeoutMs, action = std::move(action)] {
        *elapsed += timer->interval();
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // Stopped before the action runs, because the action may spin an event loop in which
            // another tick would run it again. The timer is inside its own signal here, hence
            // deleteLater instead of delete.
            timer->stop();
            timer->deleteLater();
            action(modal);
        } else if (*elapsed > timeoutMs) {
            // Time is counted in nominal ticks of 20 ms: with the default of 5000, tick 251
            // reaches 5020 and gives up.
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(20);
}

void showAndFocus(QWidget* window, QWidget* focus) {
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        throw std::runtime_error("the window did not become active");
    if (focus) {
        focus->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
    }
}

QString screenshotDir() {
    return qEnvironmentVariable("ORVAN_SCREENSHOT_DIR");
}

} // namespace screentest
