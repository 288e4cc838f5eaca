#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace korvane {

/// Why a file could not be written whole: the system's words for it ("No space left on device",
/// "Read-only file system").
class FileWriteError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;

    /// The system's words for the error number.
    static FileWriteError fromErrno(int error);
};

/// The one way Korvane writes a file for the user: the new content goes into a file of its own beside
/// the target, every write and the flush to the disk are checked, and only the whole file takes the
/// target's name. Until then the target keeps what it holds; a file left unfinished is removed when
/// this goes, so a failure leaves nothing partial behind. Each step throws FileWriteError.
class WholeFile
{
public:
    /// What the whole file replaces.
    enum class Replacing
    {
        /// The user's file that the target names: through a link, to the file it names, which keeps its
        /// place and its other links; a file the user made read-only is refused.
        theUsersFile,
        /// The target's name itself, whatever holds it (a link, a read-only file): a copy Korvane owns.
        theName,
    };

    /// Who may read a file that takes a name no file held before; one that replaces a file keeps its
    /// permissions.
    enum class NewFile
    {
        /// Whoever the user's umask lets: a document for the user to pass on.
        asTheUmaskAllows,
        /// The user alone (mode 600): the user's library and settings.
        ownerOnly,
    };

    /// Creates the new file beside the file it will replace, with that file's permissions.
    explicit WholeFile(std::filesystem::path target, Replacing replacing = Replacing::theUsersFile,
                       NewFile newFile = NewFile::asTheUmaskAllows);
    ~WholeFile();

    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    /// Writes the bytes into `target`, replacing it, or leaves it as it was.
    static void write(const std::filesystem::path& target, std::string_view bytes,
                      Replacing replacing = Replacing::theUsersFile, NewFile newFile = NewFile::asTheUmaskAllows);

    /// Where the new content is written until it is whole: another writer (a printer) may fill it.
    const std::filesystem::path& pendingPath() const { return m_pending; }

    /// Adds the bytes at the end of the new file.
    void append(std::string_view bytes);

    /// Why the new file, which another writer filled and which stopped short, could not be written
    /// whole: the system's answer when it is made to grow further. Nothing when it can grow.
    std::optional<std::string> whyItCannotGrow();

    /// Flushes the new file to the disk and closes it, as commit() does first: a writer of several
    /// files flushes each before any takes its name, so that none replaces its target unless all are whole.
    void flush();

    /// Flushes the new file to the disk (unless flush() did) and gives it the target's name,
    /// replacing what is there.
    void commit();

    /// As commit(), but never replaces a file: false, and nothing written, when the target's name is
    /// taken, also by a link (dangling or not), which a new file is never written through.
    bool commitAsNew();

private:
    void flushAndClose();

    /// The name asked for, and the file it names once links are followed.
    std::filesystem::path m_name;
    std::filesystem::path m_target;
    std::filesystem::path m_pending;
    int m_descriptor = -1;
    bool m_flushed = false;
    bool m_committed = false;
};

} // namespace korvane
