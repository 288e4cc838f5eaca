#pragma once

#include "models/Environment.h"

#include <string>
#include <vector>

namespace korvane::test {

/// The environment a child process is started with: this process's, with what the test set in the
/// overlay (`ScopedEnv`, `TempXdg`, `LocaleGuard`), which the process environment does not hold.
class ChildEnvironment
{
public:
    ChildEnvironment()
        : m_lines(Environment::entries())
    {
        for (std::string& line : m_lines) {
            m_pointers.push_back(line.data());
        }
        m_pointers.push_back(nullptr);
    }

    ChildEnvironment(const ChildEnvironment&) = delete;
    ChildEnvironment& operator=(const ChildEnvironment&) = delete;

    /// For posix_spawn and execve: valid while the object lives.
    char** data() { return m_pointers.data(); }

private:
    std::vector<std::string> m_lines;
    std::vector<char*> m_pointers;
};

} // namespace korvane::test
