/*
 * Reduces the runs the library reports to one time and one set of counters per benchmark, then
 * divides pairs of them into printed ratios. ReportRuns fills m_figures as results arrive, so the
 * lookups and the two ratio members have something to work on only after the library has run the
 * benchmarks. Both ratio members end in the free printRatio, which writes the line.
 */
#include "RatioReporter.h"

#include <cstdio>

#include <unistd.h>

namespace bench {

namespace {

// A run's times are given in its own unit, so they are brought to seconds before two benchmarks
// are compared: 2.5 in milliseconds becomes 2.5 * 1e-3 = 0.0025.
double secondsPerUnit(benchmark::TimeUnit unit) {
    switch (unit) {
    case benchmark::kNanosecond:
        return 1e-9;
    case benchmark::kMicrosecond:
        return 1e-6;
    case benchmark::kMillisecond:
        return 1e-3;
    case benchmark::kSecond:
        return 1;
    }
    return 1;
}

// Other parts of the run name, such as a minimum time or a repetition count, stay out of the key,
// so callers can look a benchmark up without knowing how it was registered.
std::string keyOf(const benchmark::BenchmarkReporter::Run& run) {
    return run.run_name.args.empty() ? run.run_name.function_name
                                     : run.run_name.function_name + "/" + run.run_name.args;
}

} // namespace

RatioReporter::RatioReporter()
    : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_Tabular) {}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        if (run.error_occurred)
            continue;
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        Figures& figures = m_figures[keyOf(run)];
        // Single runs overwrite one another until a median arrives; from then on they are ignored.
        // Other aggregates, such as the mean, never count.
        if (!median && (run.run_type != Run::RT_Iteration || figures.median))
            continue;
        // A benchmark that times itself reports that time as its real time; the others are judged by
        // the processor time this process spent, which the other work on a loaded machine leaves alone.
        const double time =
            run.run_name.time_type == "manual_time" ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime();
        figures.seconds = time * secondsPerUnit(run.time_unit);
        // Without this, a counter from an earlier run that the present one lacks would survive.
        figures.counters.clear();
        for (const auto& [name, value] : run.counters)
            figures.counters[name] = value.value;
        figures.median = median;
    }
    ConsoleReporter::ReportRuns(runs);
}

std::optional<double> RatioReporter::seconds(const std::string& benchmark) const {
    const auto found = m_figures.find(benchmark);
    return found == m_figures.end() ? std::nullopt : std::optional(found->second.seconds);
}

std::optional<double> RatioReporter::counter(const std::string& benchmark, const std::string& counter) const {
    const auto found = m_figures.find(benchmark);
    if (found == m_figures.end())
        return std::nullopt;
    const auto value = found->second.counters.find(counter);
    return value == found->second.counters.end() ? std::nullopt : std::optional(value->second);
}

void RatioReporter::printRatio(const std::string& what, const std::string& numerator,
                               const std::string& denominator, double target) const {
    const std::optional<double> top = seconds(numerator);
    const std::optional<double> bottom = seconds(denominator);
    // A zero denominator is treated like a missing one, which avoids the division.
    if (top && bottom && *bottom > 0)
        bench::printRatio(what, *top / *bottom, target);
}

void RatioReporter::printCounterRatio(const std::string& what, const std::string& benchmark,
                                      const std::string& numerator, const std::string& denominator,
                                      double target) const {
    const std::optional<double> top = counter(benchmark, numerator);
    const std::optional<double> bottom = counter(benchmark, denominator);
    if (top && bottom && *bottom > 0)
        bench::printRatio(what, *top / *bottom, target);
}

void printRatio(const std::string& what, double value, double target) {
    // A value of 1.18734 against a target of 1.2 ends in "| 1.187 | 1.20".
    std::printf("ratio | %s | %.3f | %.2f\n", what.c_str(), value, target);
    std::fflush(stdout);
}

void printBaseline(const std::string& text) {
    std::printf("baseline | %s\n", text.c_str());
    std::fflush(stdout);
}

} // namespace bench
