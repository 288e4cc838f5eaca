#pragma once

// Whole-operation benchmarks of the local database, run as `korvane-bench <command> [options]`.
// Each prints what it measured, one line per figure, the headline figure last.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::bench {

int seedImport(int argc, char** argv);
int deals(int argc, char** argv);
int recordApps(int argc, char** argv);
int appStart(int argc, char** argv);
int watchlistCheck(int argc, char** argv);

/// The value after `--name` among the arguments, or the fallback; throws for a value that is not a
/// positive whole number.
std::int64_t option(int argc, char** argv, std::string_view name, std::int64_t fallback);

/// The middle value (the upper one of an even count); the values must not be empty.
double median(std::vector<double> values);

/// "median M (min A, max B)" with the unit after each figure.
std::string spread(const std::vector<double>& values, std::string_view unit);

/// A "Vm…:" line of /proc/<process>/status in MB ("self" or a process id), or nothing.
std::optional<double> statusMb(std::string_view key, const std::string& process);

/// The peak resident memory of the process so far, in MB.
double peakMemoryMb();

/// The resident memory of the process now, in MB.
double currentMemoryMb();

/// Starts a new peak: peakMemoryMb() then tells the peak since this call (Linux only; false when the
/// kernel refused).
bool resetPeakMemory();

/// A folder of its own under the temporary folder, removed with everything in it afterwards.
class ScratchFolder
{
public:
    explicit ScratchFolder(const std::string& name);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

using BenchClock = std::chrono::steady_clock;

/// The processor time this process has used, in seconds: on a busy machine it tells what the wall
/// time would be on an idle one.
double processorSeconds();

inline double secondsSince(BenchClock::time_point start)
{
    return std::chrono::duration<double>(BenchClock::now() - start).count();
}

} // namespace korvane::bench
