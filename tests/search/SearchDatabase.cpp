/*
 * Gives each case a database file of its own and the means to act on modal windows. The
 * constructor creates the schema, the customers and a login, then sets up the connection that the
 * dialogs reach by name. Opening a modal window blocks its caller, so whenShown and
 * answerMessageBox are called beforehand and do their work while the window is running. The
 * watchdog closes windows that a failing case leaves open.
 */
#include "SearchDatabase.h"

#include "ScreenTestSupport.h"

#include <engine/Settings.h>
#include <suite_db/Fixture.h>
#include <suite_db/SuiteDb.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <sqlite3.h>

#include <stdexcept>

namespace {
constexpr const char* Alias = "PESQUISA";
constexpr const char* User = "PESQUISADOR";
constexpr const char* Password = "Senha123";
} // namespace

SearchDatabase::SearchDatabase(const std::vector<std::string>& nomes) {
    suite_db::install();
    m_path = m_dir.filePath(QStringLiteral("suite.db")).toStdString();
    suite_db::createSchema(m_path);
    {
        // The block ends the fixture's life before the login is written to the same file.
        suite_db::Fixture fixture(m_path);
        fixture.begin();
        int id = 0;
        for (const std::string& nome : nomes) {
            // Quotes are doubled for the SQL literal: D'AVILA goes in as 'D''AVILA'.
            std::string quoted;
            for (char c : nome)
                quoted += c == '\'' ? std::string("''") : std::string(1, c);
            fixture.execute("INSERT INTO ORVAN_VEN__ENTIDADE (ID_ENTIDADE, NOME) VALUES (" +
                            std::to_string(++id) + ", '" + quoted + "')");
        }
        fixture.commit();
    }
    suite_db::createLogin(m_path, User, Password);
    engine::Settings::instance().set("aliases", Alias, m_path);
    m_database = std::make_unique<platform::data::Database>();
    m_database->setDatabaseName(QStringLiteral("Data_Base"));
    // A login prompt would be one more modal window, with nobody to answer it.
    m_database->setLoginPrompt(false);
    m_database->setParams({QStringLiteral("SERVER NAME=") + QLatin1String(Alias),
                           QStringLiteral("USER NAME=") + QLatin1String(User),
                           QStringLiteral("PASSWORD=") + QLatin1String(Password)});
}

SearchDatabase::~SearchDatabase() {
    m_database->close();
}

void SearchDatabase::execute(const std::string& sql) {
    suite_db::Fixture(m_path).execute(sql);
}

// The table name becomes part of the statement text, as SQL cannot bind a name as a parameter. A
// failure throws, so it cannot pass for a count of zero.
int SearchDatabase::rowCount(const std::string& table) {
    const suite_db::Fixture file(m_path);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(file.handle(), ("SELECT COUNT(*) FROM " + table).c_str(), -1, &statement,
                           nullptr) != SQLITE_OK ||
        sqlite3_step(statement) != SQLITE_ROW) {
        // When the prepare failed the statement is still null, and finalizing null does nothing.
        sqlite3_finalize(statement);
        throw std::runtime_error("cannot count the rows of " + table);
    }
    // The value is read before the statement is finalized, which ends its row.
    const int count = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    return count;
}

void whenShown(std::function<void(QWidget*)> action) {
    screentest::whenModal([action = std::move(action)](QWidget* dialog) {
        // Keys and focus need an active window. If the wait runs out there is a warning and the
        // action still runs.
        if (!QTest::qWaitForWindowActive(dialog))
            qWarning("the dialog did not become active");
        action(dialog);
    });
}

Watchdog::Watchdog() {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [] {
        // Modal windows can be stacked, such as a message box over a dialog, so the loop goes on
        // until none is left.
        while (QWidget* modal = QApplication::activeModalWidget()) {
            qWarning("closing a modal window left open: %s", qPrintable(modal->objectName()));
            modal->close();
        }
    });
    // The timer repeats, so a window opened after one round is closed in a later one.
    timer->start(8000);
    m_timer.reset(timer);
}

Watchdog::~Watchdog() = default;

// The text must outlive the wait, because it is written when the box appears and not during this
// call.
void answerMessageBox(QString* text) {
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, text] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            // Stopped before the click, so that the timer cannot fire again for the same box.
            timer->stop();
            timer->deleteLater();
            *text = box->text();
            box->button(QMessageBox::Ok)->click();
        }
    });
    timer->start(20);
    // Gives up after 6 seconds without a box. With the timer as context, this call lapses if the
    // timer is already gone.
    QTimer::singleShot(6000, timer, &QObject::deleteLater);
}

// The widget must be a QLineEdit. The text is set in one go, and just the final key is sent as a
// key press.
void typeAndPress(QWidget* edit, const QString& text, Qt::Key key) {
    auto* line = qobject_cast<QLineEdit*>(edit);
    line->setFocus();
    line->setText(text);
    QTest::keyClick(line, key);
}
