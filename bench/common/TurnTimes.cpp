/*
 * Measures the processor time of the whole process, all threads included, over the life of a
 * Clock, and hands each side's sum to the benchmark.
 */
#include "TurnTimes.h"

#include <ctime>

namespace bench {

namespace {

double processSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

} // namespace

TurnTimes::Clock::Clock(double& sideTotal)
    : total(sideTotal)
    , start(processSeconds()) {}

TurnTimes::Clock::~Clock() {
    total += processSeconds() - start;
}

void TurnTimes::report(benchmark::State& state) const {
    // The library divides by the iterations: 2 s over 100 gives 0.02.
    state.counters[m_screenName] = benchmark::Counter(m_screen, benchmark::Counter::kAvgIterations);
    state.counters[m_rawName] = benchmark::Counter(m_raw, benchmark::Counter::kAvgIterations);
}

} // namespace bench
