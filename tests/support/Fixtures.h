#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace korvane::test {

/// The folder of real replies recorded from the store, kept outside the repository: shared/fixtures/real
/// beside the checkout (CONTRIBUTING.md).
std::filesystem::path realFixturesDir();

/// The folder of the project's own small fixtures (tests/fixtures).
std::filesystem::path ownFixturesDir();

/// Reads a real recorded reply by file name; nothing when the folder is not on this machine.
std::optional<std::string> readRealFixture(const std::string& name);

/// Reads one of the project's own fixtures by relative path; throws when it is missing.
std::string readOwnFixture(const std::string& relativePath);

std::string readFile(const std::filesystem::path& path);

} // namespace korvane::test

/// Skips the current test, naming the missing real fixture and its folder, when the recorded replies are absent.
#define KORVANE_REAL_FIXTURE(var, name)                                                                                \
    const auto var##_opt = ::korvane::test::readRealFixture(name);                                                     \
    if (!var##_opt) {                                                                                                  \
        GTEST_SKIP() << "real store reply " << (name) << " not found in " << ::korvane::test::realFixturesDir()        \
                     << " (the recorded store replies beside the checkout, see CONTRIBUTING.md)";                      \
    }                                                                                                                  \
    const std::string& var = *var##_opt
