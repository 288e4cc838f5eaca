#include "cli/CLIStandardOutput.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace korvane {

CLIStandardOutput::CLIStandardOutput(int descriptor)
    : m_descriptor(descriptor)
{
    setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
}

std::error_code CLIStandardOutput::finish()
{
    writeBuffered();
    if (m_descriptor >= 0) {
        // Some file systems report a failed write only when the file is closed.
        if (::close(m_descriptor) != 0 && errno != EINTR && !m_failure) {
            m_failure = std::error_code(errno, std::generic_category());
        }
        m_descriptor = -1;
    }
    return m_failure;
}

void CLIStandardOutput::reserveStandardDescriptors()
{
    for (const int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) {
            continue;
        }
        const int opened = ::open("/dev/null", descriptor == STDERR_FILENO ? O_WRONLY : O_RDONLY);
        if (opened >= 0 && opened != descriptor) {
            ::dup2(opened, descriptor);
            ::close(opened);
        }
    }
}

CLIStandardOutput::int_type CLIStandardOutput::overflow(int_type character)
{
    if (!writeBuffered()) {
        return traits_type::eof();
    }
    if (!traits_type::eq_int_type(character, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(character);
        pbump(1);
    }
    return traits_type::not_eof(character);
}

std::streamsize CLIStandardOutput::xsputn(const char* text, std::streamsize count)
{
    const auto size = static_cast<std::size_t>(count);
    if (size <= static_cast<std::size_t>(epptr() - pptr())) {
        traits_type::copy(pptr(), text, size);
        pbump(static_cast<int>(size));
        return count;
    }
    return writeBuffered() && writeAll(text, size) ? count : 0;
}

int CLIStandardOutput::sync()
{
    return writeBuffered() ? 0 : -1;
}

bool CLIStandardOutput::writeBuffered()
{
    const bool written = writeAll(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
    return written;
}

bool CLIStandardOutput::writeAll(const char* data, std::size_t size)
{
    // After the first failure nothing more is written: the answer is incomplete either way.
    if (m_failure) {
        return false;
    }
    if (m_descriptor < 0) {
        m_failure = std::make_error_code(std::errc::bad_file_descriptor);
        return false;
    }
    while (size > 0) {
        const ssize_t written = ::write(m_descriptor, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            m_failure = std::error_code(errno, std::generic_category());
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace korvane
