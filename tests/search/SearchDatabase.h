#pragma once

#include "platform/data/Database.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The stand-in database with the customers a case names (ORVAN_VEN.ENTIDADE, ids from 1 in the
// given order), reached as Data_Base with a login of its own.
class SearchDatabase {
public:
    explicit SearchDatabase(const std::vector<std::string>& nomes);
    ~SearchDatabase();

    void execute(const std::string& sql);   // the stand-in's own SQL, to set a case up
    int rowCount(const std::string& table); // read from the file, by the stand-in's own table name

private:
    QTemporaryDir m_dir;
    std::string m_path;
    std::unique_ptr<platform::data::Database> m_database;
};

// Runs the action on the dialog once it is shown and active.
void whenShown(std::function<void(QWidget* dialog)> action);

// Closes whatever modal window is still open every few seconds while a case runs, so that a failing
// case ends instead of hanging; one per case.
class Watchdog {
public:
    Watchdog();
    ~Watchdog();

private:
    std::unique_ptr<QObject> m_timer;
};

// Answers the next message box with OK and records its text.
void answerMessageBox(QString* text);

// Types the text into the line edit (replacing what it holds) and presses the key there.
void typeAndPress(QWidget* edit, const QString& text, Qt::Key key);
