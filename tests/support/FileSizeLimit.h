#pragma once

#include <cstdint>
#include <sys/resource.h>

namespace korvane::test {

/// While this lives, the kernel refuses to let any file of the process grow past `bytes`, as a full
/// disk refuses: the write that crosses the limit writes up to it and the next one fails ("File too
/// large"). SIGXFSZ, which would end the process, is ignored meanwhile. Keep it short: every thread's
/// writes meet it.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(std::uint64_t bytes);
    ~FileSizeLimit();

    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_before{};
    void (*m_signalBefore)(int) = nullptr;
};

} // namespace korvane::test
