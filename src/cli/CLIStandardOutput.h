#pragma once

#include <array>
#include <streambuf>
#include <system_error>

namespace korvane {

/// The buffer behind the command line's standard output: writes to a file descriptor and keeps the
/// first failure (a full disk, a closed pipe with SIGPIPE ignored, a closed descriptor), so that a run
/// whose answer was lost ends with an error instead of success.
class CLIStandardOutput : public std::streambuf
{
public:
    explicit CLIStandardOutput(int descriptor);

    CLIStandardOutput(const CLIStandardOutput&) = delete;
    CLIStandardOutput& operator=(const CLIStandardOutput&) = delete;

    /// Writes out what is buffered and closes the descriptor; the first failure of a write or of the
    /// close, or no error.
    std::error_code finish();

    /// Opens /dev/null on any of descriptors 0, 1 and 2 that is closed, so that no file or socket the
    /// process opens later takes its place and receives the answer. Standard output gets it read-only:
    /// writing the answer to a closed standard output still fails.
    static void reserveStandardDescriptors();

protected:
    int_type overflow(int_type character) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

private:
    bool writeBuffered();
    bool writeAll(const char* data, std::size_t size);

    int m_descriptor;
    std::error_code m_failure;
    std::array<char, 16384> m_buffer{};
};

} // namespace korvane
