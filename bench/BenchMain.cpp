// Runs one of the whole-operation commands when the first argument names it, else the Google
// Benchmark suite with its usual flags.
#include "BenchCommands.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

namespace korvane::bench {

// Holds the helpers that the whole-operation commands share, and the entry point that chooses
// between them and the benchmark library. main looks the first argument up in a table; a match
// receives the full argument list, and an exception it throws becomes one line on stderr and exit
// code 1. Because index 1 is then the command's name, option looks for its names from index 2 on.
// The memory figures come from the process's status file under /proc, where resetPeakMemory can
// restart the peak.
std::int64_t option(int argc, char** argv, std::string_view name, std::int64_t fallback)
{
    for (int i = 2; i + 1 < argc; ++i) {
        if (argv[i] != name) {
            continue;
        }
        std::size_t used = 0;
        const std::string text = argv[i + 1];
        const long long value = std::stoll(text, &used);
        // stoll stops at the first character that is no digit, so "20x" yields 20 with 2 of 3
        // characters used and is refused here; text without a leading number already throws inside
        // stoll.
        if (used != text.size() || value <= 0) {
            throw std::invalid_argument(std::string(name) + " needs a positive whole number");
        }
        return value;
    }
    return fallback;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // Sorting works on the by-value copy, so the caller's order survives; four values give index
    // 2, the third smallest.
    return values[values.size() / 2];
}

std::string spread(const std::vector<double>& values, std::string_view unit)
{
    const auto [least, most] = std::minmax_element(values.begin(), values.end());
    char text[128];
    const std::string u(unit);
    std::snprintf(text, sizeof text, "median %.1f %s (min %.1f %s, max %.1f %s)", median(values), u.c_str(), *least,
                  u.c_str(), *most, u.c_str());
    return text;
}

std::optional<double> statusMb(std::string_view key, const std::string& process)
{
    std::ifstream status("/proc/" + process + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0) {
            // stod skips the padding before the number and stops at the unit, so a line with 2048
            // kB gives 2.0.
            return std::stod(line.substr(key.size())) / 1024.0;
        }
    }
    return std::nullopt;
}

double peakMemoryMb()
{
    if (auto peak = statusMb("VmHWM:", "self")) {
        return *peak;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

double currentMemoryMb()
{
    return statusMb("VmRSS:", "self").value_or(0);
}

bool resetPeakMemory()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    // Without the flush the write could still sit in the buffer, and the stream would look good
    // before the kernel had answered.
    clear.flush();
    return static_cast<bool>(clear);
}

double processorSeconds()
{
    timespec time{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
}

ScratchFolder::ScratchFolder(const std::string& name)
    : m_path(std::filesystem::temp_directory_path() / ("korvane-bench-" + name + "-" + std::to_string(getpid())))
{
    // An earlier process with the same id may have left this folder behind; removing it makes the
    // run start empty.
    std::filesystem::remove_all(m_path);
    std::filesystem::create_directories(m_path);
}

ScratchFolder::~ScratchFolder()
{
    // The overload with an error code does not throw on a failed removal, which would end the
    // program from a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

} // namespace korvane::bench

int main(int argc, char** argv)
{
    using Command = int (*)(int, char**);
    const std::map<std::string, Command> commands = {
        {"seed-import", korvane::bench::seedImport},         {"deals", korvane::bench::deals},
        {"record-apps", korvane::bench::recordApps},         {"app-start", korvane::bench::appStart},
        {"watchlist-check", korvane::bench::watchlistCheck},
    };
    if (argc > 1) {
        if (auto command = commands.find(argv[1]); command != commands.end()) {
            try {
                return command->second(argc, argv);
            } catch (const std::exception& failure) {
                std::cerr << argv[1] << ": " << failure.what() << "\n";
                return 1;
            }
        }
    }
    benchmark::Initialize(&argc, argv);
    // Initialize has taken out the flags it knows, so a mistyped command name is still there and
    // ends the run with 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
