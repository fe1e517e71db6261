/*
 * Wraps SQLite statements and scripts so that failures arrive as engine::Error, and supplies
 * sequence values and dates in the server's ISO text form. A Statement is prepared on
 * construction, then bound, stepped and read, and finalized on destruction. Dates are fixed-width
 * text, so for four-digit years comparing them as strings follows their order in time.
 */
#include "Sql.h"

#include "engine/Error.h"
#include "engine/ServerModule.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <ctime>

namespace suite_db {

namespace {

// Must be called before another SQLite call on the connection, since sqlite3_errmsg describes the
// latest one.
[[noreturn]] void fail(sqlite3* db, const std::string& context) {
    throw engine::Error(engine::Error::Generic, context + ": " + sqlite3_errmsg(db));
}

std::string formatIso(int year, unsigned month, unsigned day, int hour, int minute, int second) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d", year, month, day, hour, minute, second);
    return text;
}

} // namespace

Statement::Statement(sqlite3* db, const std::string& sql)
    : m_db(db) {
    // When preparing fails SQLite leaves m_stmt null, so throwing from the constructor, which
    // skips the destructor, leaks no statement.
    if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &m_stmt, nullptr) != SQLITE_OK)
        fail(db, "prepare");
}

Statement::~Statement() {
    sqlite3_finalize(m_stmt);
}

Statement& Statement::bind(int index, double value) {
    sqlite3_bind_double(m_stmt, index, value);
    return *this;
}

Statement& Statement::bind(int index, long long value) {
    sqlite3_bind_int64(m_stmt, index, value);
    return *this;
}

Statement& Statement::bind(int index, const std::string& value) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so a temporary string may be passed and
    // destroyed before step.
    sqlite3_bind_text(m_stmt, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::bind(int index, std::nullptr_t) {
    sqlite3_bind_null(m_stmt, index);
    return *this;
}

bool Statement::step() {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    fail(m_db, "step");
}

// Rows that do turn up are discarded; stepping on to SQLITE_DONE makes sure the statement has
// completed.
void Statement::run() {
    while (step()) {
    }
}

bool Statement::isNull(int column) const {
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

double Statement::number(int column) const {
    return sqlite3_column_double(m_stmt, column);
}

long long Statement::integer(int column) const {
    return sqlite3_column_int64(m_stmt, column);
}

std::string Statement::text(int column) const {
    // The text must be fetched before its byte count, as the fetch may convert the value. NULL
    // reads as an empty string; use isNull to tell them apart.
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return data ? std::string(data, static_cast<size_t>(sqlite3_column_bytes(m_stmt, column)))
                : std::string();
}

void execScript(sqlite3* db, const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        // The message belongs to SQLite, so it is copied and freed before the throw.
        const std::string text = message ? message : "unknown error";
        sqlite3_free(message);
        throw engine::Error(engine::Error::Generic, text);
    }
}

long long nextSequenceValue(sqlite3* db, const std::string& sequence) {
    // RETURNING gives the value after the update: LAST_NUMBER 10 with INCREMENT_BY 5 stores and
    // returns 15. No returned row means there is no such sequence.
    Statement next(db, "UPDATE ORACLE_SEQUENCES SET LAST_NUMBER = LAST_NUMBER + INCREMENT_BY "
                       "WHERE SEQUENCE_NAME = ?1 RETURNING LAST_NUMBER");
    next.bind(1, sequence);
    if (!next.step())
        throw engine::Error(2289, "sequence does not exist: " + sequence);
    return next.integer(0);
}

std::string serverNowIso() {
    const std::time_t now = std::time(nullptr) + engine::serverClockOffsetSeconds();
    std::tm local{};
    localtime_r(&now, &local);
    // std::tm counts years from 1900 and months from 0.
    return formatIso(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                     static_cast<unsigned>(local.tm_mday), local.tm_hour, local.tm_min, local.tm_sec);
}

std::string serverTodayIso() {
    return serverNowIso().substr(0, 10) + " 00:00:00";
}

std::string addDays(const std::string& isoDate, int days) {
    int year = 0;
    unsigned month = 0, day = 0;
    if (std::sscanf(isoDate.c_str(), "%d-%u-%u", &year, &month, &day) != 3)
        throw engine::Error(1841, "not a date: " + isoDate);
    using namespace std::chrono;
    // Going through sys_days carries over month and year ends: 31 January plus 1 day is 1
    // February. Negative days go back.
    const year_month_day shifted{sys_days{std::chrono::year{year} / month / day} + std::chrono::days{days}};
    // A text shorter than 19 characters has no full time of day, so midnight is used.
    const std::string time = isoDate.size() >= 19 ? isoDate.substr(11, 8) : "00:00:00";
    // Only the first 11 characters, the date and the space after it, are kept; the saved time
    // replaces the zeros.
    return formatIso(static_cast<int>(shifted.year()), static_cast<unsigned>(shifted.month()),
                     static_cast<unsigned>(shifted.day()), 0, 0, 0)
               .substr(0, 11) +
           time;
}

} // namespace suite_db
