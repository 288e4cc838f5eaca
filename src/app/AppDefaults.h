#pragma once

#include "platform/SettingsKeys.h"
#include "platform/UserDefaults.h"

#include <QObject>
#include <QString>

namespace korvane {

/// The user-defaults domain as the application sees it: the one `UserDefaults` of the process, and
/// a signal after each change made through it, which observers of a key (the tray, the tray-only
/// mode, the shell) follow. Main thread.
class AppDefaults : public QObject
{
    Q_OBJECT

public:
    /// The domain in `file`; the standard one when no file is given.
    explicit AppDefaults(std::filesystem::path file = UserDefaults::standard().file(), QObject* parent = nullptr);

    UserDefaults& defaults() { return m_defaults; }

    const UserDefaults& defaults() const { return m_defaults; }

    /// A Bool key, `fallback` when absent or of another type.
    bool boolean(const std::string& key, bool fallback) const;

    /// A Bool setting, its default when absent or of another type.
    bool boolean(const SettingsKeys::Setting<bool>& setting) const { return boolean(setting.key, setting.fallback); }

    void setBoolean(const std::string& key, bool value);

    /// Writes a value; a write that fails (a full disk, a read-only folder) is logged and dropped, so
    /// no screen fails because a setting could not be kept.
    void set(const std::string& key, nlohmann::json value);
    void remove(const std::string& key);

signals:
    void changed(const QString& key);

private:
    UserDefaults m_defaults;
};

} // namespace korvane
