/*
 * Finds the two fixture folders from paths compiled in as macros and reads whole files from them,
 * byte for byte.
 */
#include "support/Fixtures.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace korvane::test {

std::filesystem::path realFixturesDir()
{
    // Normalised by text alone, so this works where the folder does not exist.
    return std::filesystem::path(KORVANE_REAL_FIXTURES_DIR).lexically_normal();
}

std::filesystem::path ownFixturesDir()
{
    return KORVANE_OWN_FIXTURES_DIR;
}

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read fixture " + path.string());
    }
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::optional<std::string> readRealFixture(const std::string& name)
{
    const auto path = realFixturesDir() / name;
    // Absence is an answer here; a file that exists but cannot be opened still throws.
    if (!std::filesystem::exists(path)) {
        return std::nullopt;
    }
    return readFile(path);
}

std::string readOwnFixture(const std::string& relativePath)
{
    return readFile(ownFixturesDir() / relativePath);
}

} // namespace korvane::test
