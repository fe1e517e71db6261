// Mutation fuzz of the Oracle adapter: statements of the project and known crashers, mutated by a
// fixed-seed generator, a fixed number of them, so that every run tries the same inputs in the same
// order. An input passes when translation returns or throws engine::Error; a crash, a sanitizer
// report or another exception fails the run, and the input is written out to keep. The time taken,
// and the slowest input, are only reported: a translation that never ends is stopped by the test's
// timeout.
//
//   fuzz_adapter --root DIR [--iterations N] [--seed N]
#include <engine/Error.h>
#include <engine/OracleDialect.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Options {
    fs::path root;
    long long iterations = 100000;
    std::uint64_t seed = 0x5eed0f0a11ce5ULL;
};

// xorshift64*: small, fast, and the same sequence on every machine.
class Random {
public:
    explicit Random(std::uint64_t seed)
        : m_state(seed ? seed : 1) {}
    std::uint64_t next() {
        m_state ^= m_state >> 12;
        m_state ^= m_state << 25;
        m_state ^= m_state >> 27;
        return m_state * 0x2545F4914F6CDD1DULL;
    }
    std::size_t below(std::size_t bound) { return bound ? static_cast<std::size_t>(next() % bound) : 0; }

private:
    std::uint64_t m_state;
};

std::string readFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool skipped(const fs::path& relative) {
    const std::string first = relative.begin()->string();
    return first.starts_with("build") || first.starts_with(".") || first == "var";
}

// A seed too large to keep as it is writes "{repeat N:text}" for text written N times: the crash of a
// ten-megabyte statement is a line of its file.
std::string expandRepeats(const std::string& text) {
    static constexpr std::string_view open = "{repeat ";
    std::string out;
    std::size_t at = 0;
    while (true) {
        const std::size_t mark = text.find(open, at);
        const std::size_t colon = mark == std::string::npos ? mark : text.find(':', mark);
        const std::size_t close = colon == std::string::npos ? colon : text.find('}', colon);
        if (close == std::string::npos)
            return out + text.substr(at);
        out += text.substr(at, mark - at);
        const auto times = std::stoull(text.substr(mark + open.size(), colon - mark - open.size()));
        const std::string piece = text.substr(colon + 1, close - colon - 1);
        out.reserve(out.size() + piece.size() * times);
        for (unsigned long long i = 0; i < times; ++i)
            out += piece;
        at = close + 1;
    }
}

// Every .sql file under the root, whole and cut into its statements (a ";" or "/" ending a line).
std::vector<std::string> seeds(const fs::path& root) {
    std::vector<std::string> out;
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path relative = fs::relative(it->path(), root);
        if (it->is_directory() && skipped(relative)) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file() && it->path().extension() == ".sql")
            files.push_back(it->path());
    }
    std::sort(files.begin(), files.end()); // the same order wherever the tree was checked out
    for (const fs::path& file : files) {
        const std::string text = expandRepeats(readFile(file));
        out.push_back(text);
        std::string current;
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            end = end == std::string::npos ? text.size() : end + 1;
            const std::string_view line(text.data() + start, end - start);
            current.append(line);
            const auto last = line.find_last_not_of(" \t\r\n");
            if (last != std::string_view::npos && (line[last] == ';' || line.substr(0, last + 1) == "/")) {
                out.push_back(current);
                current.clear();
            }
            start = end;
        }
        if (!current.empty())
            out.push_back(current);
    }
    return out;
}

// Seeds beyond this size are tried whole, and mutated (or spliced in) by a piece of this size only.
constexpr std::size_t mutatedBytes = 64 * 1024;

const std::vector<std::string_view> dictionary = {"(+)",
                                                  ",",
                                                  ", ,",
                                                  "(",
                                                  ")",
                                                  "((",
                                                  "))",
                                                  " FROM ",
                                                  " WHERE ",
                                                  "SELECT ",
                                                  " || ",
                                                  " - ",
                                                  " + ",
                                                  " * ",
                                                  " / ",
                                                  "'",
                                                  "\"",
                                                  "/*",
                                                  "*/",
                                                  "--",
                                                  ";",
                                                  "BEGIN ",
                                                  " END;",
                                                  "DECODE(",
                                                  "NVL(",
                                                  " UNION ",
                                                  " MINUS ",
                                                  " CASE ",
                                                  " WHEN ",
                                                  " THEN ",
                                                  " END ",
                                                  ":P",
                                                  "@",
                                                  std::string_view("\0", 1),
                                                  " AND ",
                                                  " OR ",
                                                  " ON ",
                                                  " JOIN ",
                                                  "DUAL",
                                                  ".NEXTVAL",
                                                  "ORVAN_PEC.",
                                                  " DATE '2024-01-01'",
                                                  " SET ROLE ",
                                                  " IDENTIFIED BY ",
                                                  "[",
                                                  "`",
                                                  "\x01",
                                                  "\xC3\xA7",
                                                  " OVER (",
                                                  " BETWEEN ",
                                                  " IN (",
                                                  " EXISTS (",
                                                  " DELETE ",
                                                  " UPDATE ",
                                                  " INSERT INTO "};

std::string mutate(const std::vector<std::string>& corpus, Random& random) {
    std::string text = corpus[random.below(corpus.size())];
    if (text.size() > mutatedBytes)
        text.resize(mutatedBytes); // its head: repeating pieces of megabytes would take the run's time
    const std::size_t steps = 1 + random.below(4);
    for (std::size_t step = 0; step < steps; ++step) {
        const std::size_t at = random.below(text.size() + 1);
        switch (random.below(7)) {
        case 0: // a byte changed
            if (!text.empty())
                text[random.below(text.size())] = static_cast<char>(random.next());
            break;
        case 1: // a piece of SQL inserted
            text.insert(at, dictionary[random.below(dictionary.size())]);
            break;
        case 2: // a range dropped
            text.erase(at, random.below(16) + 1);
            break;
        case 3: { // a range repeated
            const std::size_t length = std::min<std::size_t>(random.below(32) + 1, text.size() - at);
            const std::string piece = text.substr(at, length);
            const std::size_t times = 1 + random.below(64);
            for (std::size_t i = 0; i < times; ++i)
                text.insert(at, piece);
            break;
        }
        case 4: { // the head of another statement spliced in
            const std::string& other = corpus[random.below(corpus.size())];
            text = text.substr(0, at) + other.substr(random.below(other.size() + 1), mutatedBytes);
            break;
        }
        case 5: // cut short
            text.resize(at);
            break;
        default: // a token's worth of ASCII
            text.insert(at, 1, static_cast<char>(' ' + random.below(95)));
            break;
        }
    }
    return text;
}

[[noreturn]] void failWith(const std::string& input, const std::string& why) {
    const fs::path kept = fs::temp_directory_path() / "fuzz_adapter_failure.sql";
    std::ofstream(kept, std::ios::binary) << input;
    std::cerr << "fuzz_adapter: " << why << "; the input is in " << kept << "\n";
    std::exit(1);
}

// The slowest input so far and its time, reported at the end.
struct Slowest {
    Clock::duration time{};
    std::string input;
};

void tryInput(const std::string& input, Slowest& slowest) {
    const auto start = Clock::now();
    try {
        engine::OracleDialect::translate(input);
    } catch (const engine::Error&) {
        // refused with an Oracle error: what it should do with malformed input
    } catch (const std::exception& error) {
        failWith(input, std::string("not an engine::Error: ") + error.what());
    }
    const Clock::duration time = Clock::now() - start;
    if (time > slowest.time)
        slowest = {time, input};
}

double milliseconds(Clock::duration time) {
    return std::chrono::duration<double, std::milli>(time).count();
}

Options parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view name = argv[i];
        const std::string value = argv[i + 1];
        if (name == "--root")
            options.root = value;
        else if (name == "--iterations")
            options.iterations = std::stoll(value);
        else if (name == "--seed")
            options.seed = std::stoull(value);
        else
            throw std::invalid_argument("unknown option " + std::string(name));
    }
    if (options.root.empty())
        throw std::invalid_argument("--root DIR is required");
    return options;
}

} // namespace

int main(int argc, char** argv) {
    try {
        const Options options = parse(argc, argv);
        const std::vector<std::string> corpus = seeds(options.root);
        if (corpus.empty())
            throw std::runtime_error("no .sql file under " + options.root.string());
        const auto start = Clock::now();
        Slowest slowest;
        for (const std::string& seed : corpus)
            tryInput(seed, slowest);
        Random random(options.seed);
        for (long long done = 0; done < options.iterations; ++done)
            tryInput(mutate(corpus, random), slowest);
        std::cout << "fuzz_adapter: " << corpus.size() << " seeds, " << options.iterations
                  << " mutated inputs, no failure, in " << milliseconds(Clock::now() - start) / 1000
                  << " s; the slowest input took " << milliseconds(slowest.time) << " ms ("
                  << slowest.input.size() << " bytes)\n";
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "fuzz_adapter: " << error.what() << "\n";
        return 2;
    }
}
