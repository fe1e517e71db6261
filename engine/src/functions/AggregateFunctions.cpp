/*
 * Keeps the state of three SQLite aggregates and turns it into results: a median, a value over the
 * rows that rank first or last, and a value that must come from a single row. Each state is a heap
 * object reached through one pointer in SQLite's aggregate context, made by the first step that
 * needs it and deleted by the final call. The first two also work as window functions: step adds a
 * row, inverse takes one out as the frame moves, value reads the result and leaves the state
 * alone, and final is value followed by the release. An inverse call must therefore undo exactly
 * what the matching step did.
 */
#include "functions/AggregateFunctions.h"

#include "functions/RowFunctions.h"
#include "numbers/SqlNumbers.h"
#include "numbers/SqlValues.h"

#include "engine/Value.h"

#include <deque>
#include <iterator>
#include <memory>
#include <set>
#include <string>

namespace engine {

namespace {
using sqlvalues::guarded;
using sqlvalues::isNull;

// The aggregate's state lives behind one pointer in SQLite's context, created on the first row.
template <typename State> State*& stateSlot(sqlite3_context* context, bool create) {
    // One null pointer per State type stands in when SQLite has no context to give, so that
    // callers always get a reference they can test.
    static State* none = nullptr;
    // A size of 0 asks SQLite for the context without allocating one: it answers null if no step
    // has made it yet.
    void* slot = sqlite3_aggregate_context(context, create ? static_cast<int>(sizeof(State*)) : 0);
    return slot ? *static_cast<State**>(slot) : none;
}

template <typename State> State& stateOf(sqlite3_context* context) {
    State*& slot = stateSlot<State>(context, true);
    // SQLite zero-fills the context when it first allocates it, so a null pointer here means that
    // no state exists yet.
    if (!slot)
        slot = new State;
    return *slot;
}

template <typename State> void releaseState(sqlite3_context* context) {
    // A group without rows reaches the final call with no state; the slot is then the shared null
    // pointer, and deleting null does nothing.
    State*& slot = stateSlot<State>(context, false);
    delete slot;
    slot = nullptr;
}

// ----- MEDIAN -----

struct MedianState {
    // Sorted, with duplicates kept, so the middle is found by position and rows can leave in any
    // order.
    std::multiset<double> values;
    // Set once a date has been read; the result is then written as a date text instead of a
    // number.
    bool dates = false;
};

// A stored date's days, or nothing for other texts.
bool dateDays(sqlite3_value* value, double& days) {
    DateTime date;
    if (sqlite3_value_type(value) != SQLITE_TEXT ||
        !DateTime::parseIso(reinterpret_cast<const char*>(sqlite3_value_text(value)), date))
        return false;
    days = date.toDays();
    return true;
}

// Gives the number a row is filed under: a numeric value itself, or a date's days. Step and
// inverse both go through here, so the number looked up for removal is the one that was inserted.
double medianOperand(sqlite3_value* value, MedianState& state) {
    if (sqlvalues::isNumeric(value))
        return sqlite3_value_double(value);
    double days = 0;
    if (!dateDays(value, days))
        throw Error(1722, "invalid number (MEDIAN of a text)");
    state.dates = true;
    return days;
}

void medianStep(sqlite3_context* context, int, sqlite3_value** argv) {
    guarded(context, [&] {
        // A NULL is skipped before any state is made, and medianInverse skips it too, so a NULL
        // leaving the frame takes no value with it.
        if (isNull(argv[0]))
            return;
        MedianState& state = stateOf<MedianState>(context);
        state.values.insert(medianOperand(argv[0], state));
    });
}

void medianInverse(sqlite3_context* context, int, sqlite3_value** argv) {
    guarded(context, [&] {
        if (isNull(argv[0]))
            return;
        MedianState& state = stateOf<MedianState>(context);
        const auto found = state.values.find(medianOperand(argv[0], state));
        // Erasing through the iterator removes one copy; erasing by value would drop every equal
        // value while their rows are still in the frame.
        if (found != state.values.end())
            state.values.erase(found);
    });
}

void medianValue(sqlite3_context* context) {
    guarded(context, [&] {
        MedianState* state = stateSlot<MedianState>(context, false);
        // No rows, only NULLs, or a frame that has been emptied again: the median is NULL.
        if (!state || state->values.empty()) {
            sqlite3_result_null(context);
            return;
        }
        const std::size_t count = state->values.size();
        // The lower middle: for 5 values index 2, the middle itself; for 4 values index 1, whose
        // neighbour at index 2 is the other middle one.
        auto middle = std::next(state->values.begin(), static_cast<std::ptrdiff_t>((count - 1) / 2));
        if (state->dates) {
            // The mean is taken in days, so 1 and 2 January at midnight give 1 January at noon.
            const double days = count % 2 == 0 ? (*middle + *std::next(middle)) / 2 : *middle;
            sqlvalues::resultText(context, DateTime::fromDays(days).toIso());
        } else if (count % 2 == 0) {
            // The mean of the two middle values in decimals: MEDIAN of 0.1 and 0.2 is .15.
            const OracleNumber sum =
                sqlnumbers::numberOfDouble(*middle) + sqlnumbers::numberOfDouble(*std::next(middle));
            sqlnumbers::resultNumber(context, sum.dividedBy(OracleNumber::fromInteger(2)));
        } else {
            sqlvalues::resultNumber(context, *middle); // the value as it came, digits and all
        }
    });
}

void medianFinal(sqlite3_context* context) {
    medianValue(context);
    releaseState<MedianState>(context);
}

// ----- KEEP (DENSE_RANK FIRST | LAST ORDER BY ...) -----

struct KeptRow {
    // Comparing these bytes ranks rows over all the keys at once, each key's direction already
    // worked in.
    std::string rank; // the keys as sortable bytes
    // A copy owned by the row, since SQLite's argument values last only for the step call.
    std::unique_ptr<sqlite3_value, decltype(&sqlite3_value_free)> value{nullptr, sqlite3_value_free};
};

struct KeepState {
    std::string function; // MIN, MAX, SUM, AVG, COUNT
    bool last = false;
    std::deque<KeptRow> rows; // in the order SQLite adds them, so that a frame drops from the front
};

void keepStep(sqlite3_context* context, int argc, sqlite3_value** argv) {
    guarded(context, [&] {
        KeepState& state = stateOf<KeepState>(context);
        // The function name and FIRST or LAST are read from the first row only and hold for the
        // whole group.
        if (state.function.empty()) {
            state.function = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
            state.last = std::string(reinterpret_cast<const char*>(sqlite3_value_text(argv[1]))) == "LAST";
        }
        KeptRow row;
        // The keys follow the first three arguments as pairs of value and direction, appended in
        // order so that earlier keys weigh more.
        for (int i = 3; i + 1 < argc; i += 2)
            appendSortKey(row.rank, argv[i], reinterpret_cast<const char*>(sqlite3_value_text(argv[i + 1])));
        row.value.reset(sqlite3_value_dup(argv[2]));
        // Rows with a NULL value are kept as well: they take part in the ranking, and keepInverse
        // counts on one entry for each step.
        state.rows.push_back(std::move(row));
    });
}

// SQLite takes rows out of a frame in the order it added them, so the row to drop is the front one
// and the arguments need no reading.
void keepInverse(sqlite3_context* context, int, sqlite3_value**) {
    KeepState* state = stateSlot<KeepState>(context, false);
    if (state && !state->rows.empty())
        state->rows.pop_front();
}

// MIN and MAX compare as SQLite does: numbers below texts, texts by their bytes.
int compareValues(sqlite3_value* a, sqlite3_value* b) {
    std::string left, right;
    appendSortKey(left, a, "A");
    appendSortKey(right, b, "A");
    return left.compare(right);
}

// Two passes over the rows: the first finds the winning rank, the second aggregates the rows that
// share it. Nothing is changed, so SQLite may call this after every move of the frame.
void keepValue(sqlite3_context* context) {
    guarded(context, [&] {
        KeepState* state = stateSlot<KeepState>(context, false);
        const bool counting = state && state->function == "COUNT";
        if (!state || state->rows.empty()) {
            counting ? sqlite3_result_int(context, 0) : sqlite3_result_null(context);
            return;
        }
        // The rank is chosen over all rows, NULL values included. If every row of the winning rank
        // holds NULL, COUNT gives 0 and the others NULL; the next rank is not tried.
        const std::string* chosen = &state->rows.front().rank;
        for (const KeptRow& row : state->rows) {
            if (state->last ? row.rank > *chosen : row.rank < *chosen)
                chosen = &row.rank;
        }
        sqlite3_value* extreme = nullptr;
        double sum = 0;
        long long count = 0;
        for (const KeptRow& row : state->rows) {
            if (row.rank != *chosen || sqlite3_value_type(row.value.get()) == SQLITE_NULL)
                continue;
            ++count;
            sum += sqlite3_value_double(row.value.get());
            const int order = extreme ? compareValues(row.value.get(), extreme) : 0;
            // The comparison is strict, so among equal values the earliest row's stays.
            if (!extreme || (state->function == "MIN" ? order < 0 : order > 0))
                extreme = row.value.get();
        }
        if (counting)
            sqlite3_result_int64(context, count);
        else if (count == 0)
            sqlite3_result_null(context);
        else if (state->function == "SUM")
            sqlvalues::resultNumber(context, sum);
        else if (state->function == "AVG")
            sqlvalues::resultNumber(context, sum / static_cast<double>(count));
        else
            sqlite3_result_value(context, extreme);
    });
}

// The result must be set before the release: MIN and MAX hand SQLite a value the state owns, and
// sqlite3_result_value copies it.
void keepFinal(sqlite3_context* context) {
    keepValue(context);
    releaseState<KeepState>(context);
}

// A sub-query that stands for one value reads it through this aggregate: Oracle refuses a second
// row where SQLite's own sub-query would take the first.
struct SingleRowState {
    sqlite3_value* value = nullptr;
    bool seen = false;
    ~SingleRowState() { sqlite3_value_free(value); }
};

void singleRowStep(sqlite3_context* context, int, sqlite3_value** argv) {
    guarded(context, [&] {
        SingleRowState& state = stateOf<SingleRowState>(context);
        if (state.seen)
            throw Error(1427, "single-row subquery returns more than one row");
        // A NULL counts as a row too, so any row after it raises ORA-01427.
        state.seen = true;
        // The argument is gone once this call returns, so the value is copied until singleRowFinal
        // hands it over.
        state.value = sqlite3_value_dup(argv[0]);
        if (!state.value)
            throw std::bad_alloc();
    });
}

void singleRowFinal(sqlite3_context* context) {
    if (SingleRowState* state = stateSlot<SingleRowState>(context, false); state && state->value)
        sqlite3_result_value(context, state->value);
    else
        sqlite3_result_null(context);
    releaseState<SingleRowState>(context);
}

void defineWindowFunction(sqlite3* db, const char* name, int argc,
                          void (*step)(sqlite3_context*, int, sqlite3_value**),
                          void (*final)(sqlite3_context*), void (*value)(sqlite3_context*),
                          void (*inverse)(sqlite3_context*, int, sqlite3_value**)) {
    // Registered with both value and inverse, which SQLite needs to accept a function with OVER
    // over a moving frame.
    if (sqlite3_create_window_function(db, name, argc, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                       nullptr, step, final, value, inverse, nullptr) != SQLITE_OK)
        throw Error(Error::Internal, std::string("cannot register the SQL function ") + name);
}
} // namespace

void registerAggregateFunctions(sqlite3* db) {
    defineWindowFunction(db, "median", 1, medianStep, medianFinal, medianValue, medianInverse);
    // An argument count of -1 lets the call carry any number of sort keys.
    defineWindowFunction(db, "orvan_keep", -1, keepStep, keepFinal, keepValue, keepInverse);
    // Given only step and final, this one is a plain aggregate and cannot be used with OVER.
    if (sqlite3_create_function(db, "orvan_single_row", 1,
                                SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr, nullptr,
                                singleRowStep, singleRowFinal) != SQLITE_OK)
        throw Error(Error::Internal, "cannot register the SQL function orvan_single_row");
}

} // namespace engine
