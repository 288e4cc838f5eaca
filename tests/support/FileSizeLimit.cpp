/*
 * Lowers the process's soft file size limit for a scope, then puts the earlier limit and SIGXFSZ
 * handler back.
 */
#include "support/FileSizeLimit.h"

#include <csignal>
#include <stdexcept>

namespace korvane::test {

FileSizeLimit::FileSizeLimit(std::uint64_t bytes)
{
    if (::getrlimit(RLIMIT_FSIZE, &m_before) != 0) {
        throw std::runtime_error("the file size limit could not be read");
    }
    m_signalBefore = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit moves: an unprivileged process could not raise a lowered hard limit
    // again.
    const rlimit limited{static_cast<rlim_t>(bytes), m_before.rlim_max};
    if (::setrlimit(RLIMIT_FSIZE, &limited) != 0) {
        std::signal(SIGXFSZ, m_signalBefore);
        throw std::runtime_error("the file size limit could not be set");
    }
}

FileSizeLimit::~FileSizeLimit()
{
    ::setrlimit(RLIMIT_FSIZE, &m_before);
    std::signal(SIGXFSZ, m_signalBefore);
}

} // namespace korvane::test
