#pragma once

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>

namespace korvane::test {

/// Points every XDG_* variable at fresh folders under one temporary root for the lifetime of the
/// object, and puts the old values back afterwards, so no test touches the user's real files.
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

private:
    std::filesystem::path m_root;
    std::map<std::string, std::optional<std::string>> m_saved;
};

/// A GoogleTest fixture whose tests each run with their own temporary XDG folders.
class XdgTest : public ::testing::Test
{
protected:
    TempXdg xdg;
};

/// Sets an environment variable for a scope and restores the previous value.
class ScopedEnv
{
public:
    ScopedEnv(std::string name, const std::optional<std::string>& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

} // namespace korvane::test
