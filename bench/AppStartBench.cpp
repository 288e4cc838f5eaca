// The windowed application's start, from process creation to a shown main window, over a store of
// many price points, and its resident memory afterwards. Each run starts the real executable on the
// offscreen platform in temporary XDG folders, with every store host pointing at a closed loopback
// port. A window that is up is told from outside through the single-instance socket: the running
// instance answers a show request only from its event loop, after it has shown (and on the
// offscreen platform exposed and painted) its main window.
#include "BenchCommands.h"
#include "StoreFilling.h"
#include "app/SingleInstance.h"
#include "app/UpdaterService.h"
#include "platform/AppPaths.h"
#include "platform/Store.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <malloc.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace korvane::bench {
namespace {

constexpr std::int64_t kFirstTrackId = 500'000'000;
constexpr std::int64_t kFirstWatchedId = 900'000'000;
constexpr auto kPollInterval = std::chrono::milliseconds(1);
constexpr auto kGiveUpAfter = std::chrono::seconds(60);

/// A loopback port that refuses connections: bound, never listening, held for the bench's lifetime.
class ClosedPort
{
public:
    ClosedPort()
        : m_socket(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::runtime_error("no loopback port to point the hosts at");
        }
        m_port = ntohs(address.sin_port);
    }

    ~ClosedPort() { ::close(m_socket); }

    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;

    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port); }

private:
    int m_socket;
    int m_port = 0;
};

void setVariable(const char* name, const std::string& value)
{
    if (::setenv(name, value.c_str(), 1) != 0) {
        throw std::runtime_error(std::string("cannot set ") + name);
    }
}

/// Points the XDG folders into the scratch folder and every host at the closed port; the children
/// inherit the environment.
void prepareEnvironment(const std::filesystem::path& root, const ClosedPort& port)
{
    const std::pair<const char*, const char*> folders[] = {{"XDG_DATA_HOME", "data"},
                                                           {"XDG_CONFIG_HOME", "config"},
                                                           {"XDG_CACHE_HOME", "cache"},
                                                           {"XDG_RUNTIME_DIR", "runtime"}};
    for (const auto& [variable, name] : folders) {
        std::filesystem::create_directories(root / name);
        std::filesystem::permissions(root / name, std::filesystem::perms::owner_all);
        setVariable(variable, (root / name).string());
    }
    for (const char* variable :
         {"KORVANE_SEARCH_URL", "KORVANE_WEB_URL", "KORVANE_PRICE_DATA_URL", UpdaterService::kFeedVariable}) {
        setVariable(variable, port.url());
    }
    setVariable("QT_QPA_PLATFORM", "offscreen");
}

void fillStore(std::int64_t apps, std::int64_t points)
{
    Store store = Store::open();
    addPriceHistory(store.mainContext(), kFirstTrackId, apps, points);
    addWatchlist(store.mainContext(), kFirstWatchedId, {50, {"us"}, 5, 4});
    store.mainContext().save();
}

/// One show request over the single-instance socket; true when the running instance answered that
/// its main window is shown.
bool answersShow(const std::string& socketPath)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    std::string answer;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const std::string request = SingleInstance::kShowRequest;
        if (::write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
            pollfd readable{fd, POLLIN, 0};
            char buffer[64];
            while (answer.find('\n') == std::string::npos && ::poll(&readable, 1, 5000) > 0) {
                const ssize_t got = ::read(fd, buffer, sizeof buffer);
                if (got <= 0) {
                    break;
                }
                answer.append(buffer, static_cast<std::size_t>(got));
            }
        }
    }
    ::close(fd);
    return answer == SingleInstance::kShownAnswer;
}

struct StartFigures
{
    double shownMs = 0;
    /// The processor time of all its threads until then: what the start costs on an idle machine.
    double processorMs = 0;
    double rssAtShownMb = 0;
    double rssMb = 0;
    double peakMb = 0;
};

/// The failure with the end of what the application printed, since its folder goes with the bench.
std::runtime_error startFailure(const std::string& what, const std::filesystem::path& log)
{
    std::ifstream file(log);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    constexpr std::size_t kTail = 2000;
    return std::runtime_error(what + "; it printed:\n" + text.substr(text.size() > kTail ? text.size() - kTail : 0));
}

double childMemoryMb(pid_t child, std::string_view key)
{
    const auto value = statusMb(key, std::to_string(child));
    if (!value) {
        throw std::runtime_error("the application ended before its memory was read");
    }
    return *value;
}

/// User and system time of a process so far, from /proc/<pid>/stat (10 ms steps on most kernels).
double childProcessorMs(pid_t child)
{
    std::ifstream file("/proc/" + std::to_string(child) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos) {
        throw std::runtime_error("the application ended before its processor time was read");
    }
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    // After the name: state is field 3; utime and stime are fields 14 and 15.
    for (int i = 3; i < 14; ++i) {
        fields >> field;
    }
    double user = 0;
    double system = 0;
    fields >> user >> system;
    return (user + system) * 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

StartFigures startOnce(const std::filesystem::path& log, std::chrono::milliseconds settle)
{
    const std::string socketPath = SingleInstance::socketPath().toStdString();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    char name[] = "korvane";
    char* arguments[] = {name, nullptr};

    const auto start = BenchClock::now();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, KORVANE_EXECUTABLE, &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        throw std::runtime_error(std::string("cannot start " KORVANE_EXECUTABLE ": ") + std::strerror(spawned));
    }

    StartFigures figures;
    int status = 0;
    while (!answersShow(socketPath)) {
        if (::waitpid(child, &status, WNOHANG) == child) {
            throw startFailure("the application ended before it showed its window", log);
        }
        if (BenchClock::now() - start > kGiveUpAfter) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            throw startFailure("no main window within a minute", log);
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    figures.shownMs = secondsSince(start) * 1000;
    figures.processorMs = childProcessorMs(child);
    figures.rssAtShownMb = childMemoryMb(child, "VmRSS:");
    // The start-up tasks (seed, watchlist check, chart recording) run on against the closed port.
    std::this_thread::sleep_for(settle);
    figures.rssMb = childMemoryMb(child, "VmRSS:");
    figures.peakMb = childMemoryMb(child, "VmHWM:");
    ::kill(child, SIGTERM);
    ::waitpid(child, &status, 0);
    return figures;
}

} // namespace

int appStart(int argc, char** argv)
{
    const std::int64_t points = option(argc, argv, "--points", 1'000'000);
    const std::int64_t apps = option(argc, argv, "--apps", 20'000);
    const std::int64_t runs = option(argc, argv, "--runs", 7);
    const auto settle = std::chrono::milliseconds(option(argc, argv, "--settle-ms", 2000));
    ScratchFolder folder("app-start");
    const ClosedPort closedPort;
    prepareEnvironment(folder.path(), closedPort);

    auto start = BenchClock::now();
    fillStore(apps, points);
    malloc_trim(0);
    std::printf("store: %lld price points over %lld apps, 50 watched apps, %.0f MB, written in %.1f s\n",
                static_cast<long long>(points), static_cast<long long>(apps),
                static_cast<double>(std::filesystem::file_size(AppPaths::storeFile())) / (1024.0 * 1024.0),
                secondsSince(start));

    std::vector<double> shown, processor, rssAtShown, rss, peak;
    const auto log = folder.path() / "korvane.log";
    for (std::int64_t run = 0; run < runs; ++run) {
        const StartFigures figures = startOnce(log, settle);
        shown.push_back(figures.shownMs);
        processor.push_back(figures.processorMs);
        rssAtShown.push_back(figures.rssAtShownMb);
        rss.push_back(figures.rssMb);
        peak.push_back(figures.peakMb);
        std::printf("run %lld: shown after %.1f ms (processor %.0f ms); resident %.1f MB when shown, %.1f MB after "
                    "%lld ms, peak %.1f MB\n",
                    static_cast<long long>(run + 1), figures.shownMs, figures.processorMs, figures.rssAtShownMb,
                    figures.rssMb, static_cast<long long>(settle.count()), figures.peakMb);
    }
    std::cout << "resident when shown: " << spread(rssAtShown, "MB") << "\n"
              << "resident after " << settle.count() << " ms: " << spread(rss, "MB") << "\n"
              << "peak resident (VmHWM): " << spread(peak, "MB") << "\n"
              << "app-start: main window shown after " << spread(shown, "ms") << " over " << runs << " runs\n";
    return 0;
}

} // namespace korvane::bench
