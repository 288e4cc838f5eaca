#include "platform/SharedLibrary.h"

#include <dlfcn.h>

namespace korvane {
namespace {

std::string loaderError()
{
    const char* error = ::dlerror();
    return error != nullptr ? error : "unknown error";
}

} // namespace

SharedLibrary::SharedLibrary(const std::string& name)
    : m_handle(::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL))
    , m_name(name)
{
    if (m_handle == nullptr) {
        throw LoadError(loaderError());
    }
}

void* SharedLibrary::symbol(const char* name) const
{
    ::dlerror();
    void* address = ::dlsym(m_handle, name);
    if (address == nullptr) {
        throw LoadError(m_name + ": " + loaderError());
    }
    return address;
}

std::filesystem::path SharedLibrary::executableFolder()
{
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        throw LoadError("cannot find the running executable: " + error.message());
    }
    return executable.parent_path();
}

} // namespace korvane
