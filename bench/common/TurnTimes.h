#pragma once

#include <benchmark/benchmark.h>

#include <string>

namespace bench {

// The processor time of a screen's step and of its raw counterpart, taken in turn in every iteration.
// Timed as two benchmarks one after the other, the sides ran seconds apart, and this machine's speed
// drifts over seconds by more than the targets' margins (one raw step measured 63 ms and 95 ms in runs
// a minute apart); taken in turn, both sides meet the same machine.
class TurnTimes {
public:
    explicit TurnTimes(std::string screenName = "screen", std::string rawName = "raw")
        : m_screenName(std::move(screenName))
        , m_rawName(std::move(rawName)) {}

    template <class Step> decltype(auto) screen(Step&& step) { return timed(m_screen, step); }
    template <class Step> decltype(auto) raw(Step&& step) { return timed(m_raw, step); }

    // The two sides' seconds per iteration as the benchmark's counters, named as constructed.
    void report(benchmark::State& state) const;

private:
    // Adds the step's processor time to its side also when the step throws.
    struct Clock {
        explicit Clock(double& total);
        ~Clock();
        double& total;
        double start;
    };

    template <class Step> static decltype(auto) timed(double& total, Step& step) {
        const Clock clock(total);
        return step();
    }

    std::string m_screenName;
    std::string m_rawName;
    double m_screen = 0;
    double m_raw = 0;
};

} // namespace bench
