#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace korvane {

/// A shared library opened at run time and kept open for the rest of the process; code that only
/// some runs need is loaded this way so the others never pay for it.
class SharedLibrary
{
public:
    class LoadError : public std::runtime_error
    {
    public:
        using std::runtime_error::runtime_error;
    };

    /// Opens the library by a file name the loader looks up, or by a path; throws LoadError with the
    /// loader's reason.
    explicit SharedLibrary(const std::string& name);

    /// The address of an exported symbol; throws LoadError when the library has none by that name.
    void* symbol(const char* name) const;

    template <typename Function>
    Function function(const char* name) const
    {
        return reinterpret_cast<Function>(symbol(name));
    }

    /// The folder of the running executable, from /proc/self/exe, so files installed beside it are
    /// found wherever it was started from.
    static std::filesystem::path executableFolder();

private:
    // Never closed: functions and data of the library may be in use until the process ends.
    void* m_handle = nullptr;
    std::string m_name;
};

} // namespace korvane
