#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace korvane {

/// The user-defaults domain: one JSON object in a file, shared by the application and the command
/// line. Each read goes to the file, so a value written by the other process is seen at once; each
/// write replaces the file whole (WholeFile), or leaves it as it was and throws FileWriteError with
/// the system's reason. Each key and the value its absence stands for are in SettingsKeys.
class UserDefaults
{
public:
    explicit UserDefaults(std::filesystem::path file);

    /// The domain at $XDG_CONFIG_HOME/Korvane/defaults.json.
    static UserDefaults standard();

    const std::filesystem::path& file() const { return m_file; }

    std::optional<nlohmann::json> value(const std::string& key) const;
    std::optional<std::string> string(const std::string& key) const;
    std::optional<long long> integer(const std::string& key) const;
    std::optional<double> number(const std::string& key) const;
    std::optional<bool> boolean(const std::string& key) const;

    void set(const std::string& key, nlohmann::json value);
    void remove(const std::string& key);

    /// Called after every change this object makes, with the key that changed.
    void setChangeHandler(std::function<void(const std::string&)> handler);

private:
    nlohmann::json readAll() const;
    void writeAll(const nlohmann::json& all) const;
    void changed(const std::string& key) const;

    std::filesystem::path m_file;
    mutable std::mutex m_mutex;
    std::function<void(const std::string&)> m_changeHandler;
};

} // namespace korvane
