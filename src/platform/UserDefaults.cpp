#include "platform/UserDefaults.h"

#include "models/StrictJson.h"
#include "platform/AppPaths.h"
#include "platform/WholeFile.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace korvane {

namespace {

// A settings file larger than this is not ours; reading it would only waste memory.
constexpr std::uintmax_t kMaxFileSize = 8 * 1024 * 1024;

} // namespace

UserDefaults::UserDefaults(std::filesystem::path file)
    : m_file(std::move(file))
{}

UserDefaults UserDefaults::standard()
{
    return UserDefaults(AppPaths::configDir() / "defaults.json");
}

nlohmann::json UserDefaults::readAll() const
{
    std::error_code error;
    const auto size = std::filesystem::file_size(m_file, error);
    if (error || size > kMaxFileSize) {
        return nlohmann::json::object();
    }
    std::ifstream in(m_file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    auto all = StrictJson::parseOrDiscarded(text.str());
    // A damaged file reads as empty: every key then gives its reader's default.
    return all.is_object() ? all : nlohmann::json::object();
}

void UserDefaults::writeAll(const nlohmann::json& all) const
{
    if (const std::error_code error = AppPaths::createPrivateFolders(m_file.parent_path())) {
        throw FileWriteError(error.message());
    }
    // Korvane's own file: a link at its name is replaced, not written through; made new, only the user
    // reads it.
    WholeFile::write(m_file, all.dump(2) + '\n', WholeFile::Replacing::theName, WholeFile::NewFile::ownerOnly);
}

std::optional<nlohmann::json> UserDefaults::value(const std::string& key) const
{
    std::lock_guard lock(m_mutex);
    const auto all = readAll();
    const auto found = all.find(key);
    if (found == all.end() || found->is_null()) {
        return std::nullopt;
    }
    return *found;
}

std::optional<std::string> UserDefaults::string(const std::string& key) const
{
    const auto found = value(key);
    if (!found || !found->is_string()) {
        return std::nullopt;
    }
    return found->get<std::string>();
}

std::optional<long long> UserDefaults::integer(const std::string& key) const
{
    const auto found = value(key);
    if (!found) {
        return std::nullopt;
    }
    if (found->is_number_integer()) {
        return found->get<long long>();
    }
    if (found->is_number_float()) {
        const double number = found->get<double>();
        if (std::isfinite(number) && std::fabs(number) < 9e18) {
            return static_cast<long long>(number);
        }
    }
    if (found->is_boolean()) {
        return found->get<bool>() ? 1 : 0;
    }
    return std::nullopt;
}

std::optional<double> UserDefaults::number(const std::string& key) const
{
    const auto found = value(key);
    if (!found || !found->is_number()) {
        return std::nullopt;
    }
    const double number = found->get<double>();
    return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
}

std::optional<bool> UserDefaults::boolean(const std::string& key) const
{
    const auto found = value(key);
    if (!found) {
        return std::nullopt;
    }
    if (found->is_boolean()) {
        return found->get<bool>();
    }
    if (found->is_number()) {
        return found->get<double>() != 0;
    }
    return std::nullopt;
}

void UserDefaults::set(const std::string& key, nlohmann::json newValue)
{
    {
        std::lock_guard lock(m_mutex);
        auto all = readAll();
        all[key] = std::move(newValue);
        writeAll(all);
    }
    changed(key);
}

void UserDefaults::remove(const std::string& key)
{
    {
        std::lock_guard lock(m_mutex);
        auto all = readAll();
        if (all.erase(key) == 0) {
            return;
        }
        writeAll(all);
    }
    changed(key);
}

void UserDefaults::setChangeHandler(std::function<void(const std::string&)> handler)
{
    std::lock_guard lock(m_mutex);
    m_changeHandler = std::move(handler);
}

void UserDefaults::changed(const std::string& key) const
{
    std::function<void(const std::string&)> handler;
    {
        std::lock_guard lock(m_mutex);
        handler = m_changeHandler;
    }
    if (handler) {
        handler(key);
    }
}

} // namespace korvane
