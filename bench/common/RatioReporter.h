#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bench {

// The console table as usual, keeping for each benchmark its CPU time per iteration in seconds (the
// manual time where a benchmark times itself) and its counters: the median of the repetitions when
// repetitions are asked for, the single run otherwise. The ratios are printed in the one form that
// scripts/bench.sh gathers into its table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal: the library's reporter otherwise ends its table with a colour reset
    // that starts the next line, where scripts/bench.sh looks for "ratio |".
    RatioReporter();

    void ReportRuns(const std::vector<Run>& runs) override;

    // Keyed as the table names them: "BM_Name" or "BM_Name/arg". Empty when a filter or a failure
    // left the benchmark out.
    std::optional<double> seconds(const std::string& benchmark) const;
    std::optional<double> counter(const std::string& benchmark, const std::string& counter) const;

    // The ratio of two benchmarks' times; nothing is printed when either side is missing.
    void printRatio(const std::string& what, const std::string& numerator, const std::string& denominator,
                    double target) const;
    // The ratio of two counters of one benchmark (a TurnTimes benchmark's two sides).
    void printCounterRatio(const std::string& what, const std::string& benchmark,
                           const std::string& numerator, const std::string& denominator, double target) const;

private:
    struct Figures {
        double seconds = 0;
        std::map<std::string, double> counters;
        bool median = false;
    };
    std::map<std::string, Figures> m_figures;
};

// "ratio | WHAT | VALUE | TARGET": the ratio must stay at most the target.
void printRatio(const std::string& what, double value, double target);
// "baseline | TEXT": what the raw side of a comparison does, printed once before the runs.
void printBaseline(const std::string& text);

} // namespace bench
