#pragma once

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korvane::test {

class ScopedEnv;

/// Points every XDG_* variable and HOME at fresh folders under one temporary root for the lifetime of
/// the object, and puts the old values back afterwards, so no test touches the user's real files. Like
/// `ScopedEnv`, it sets them where the program reads them, never in the process environment.
class TempXdg
{
public:
    TempXdg();
    ~TempXdg();
    TempXdg(const TempXdg&) = delete;
    TempXdg& operator=(const TempXdg&) = delete;

    const std::filesystem::path& root() const { return m_root; }

    std::filesystem::path dataHome() const { return m_root / "data"; }

    std::filesystem::path configHome() const { return m_root / "config"; }

    std::filesystem::path cacheHome() const { return m_root / "cache"; }

    std::filesystem::path runtimeDir() const { return m_root / "runtime"; }

    /// Each variable it sets, with its folder.
    std::map<std::string, std::filesystem::path> folders() const;

private:
    std::filesystem::path m_root;
    std::vector<std::unique_ptr<ScopedEnv>> m_set;
};

/// A GoogleTest fixture whose tests each run with their own temporary XDG folders.
class XdgTest : public ::testing::Test
{
protected:
    TempXdg xdg;
};

/// Sets an environment variable for a scope and restores the previous value: in the overlay the program
/// reads its variables through (`Environment`), never in the process environment, which is not safe to
/// change while threads run. A child process sees it when started with `ChildEnvironment` or
/// `childProcessEnvironment()`.
class ScopedEnv
{
public:
    ScopedEnv(std::string name, const std::optional<std::string>& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    bool m_overridden;
    std::optional<std::string> m_old;
};

} // namespace korvane::test
