#pragma once

#include "platform/SettingsKeys.h"
#include "platform/UserDefaults.h"

#include <QObject>
#include <QString>

namespace korvane {

/// The user-defaults domain as the application sees it: the one `UserDefaults` of the process, and
/// a signal after each change made through it, which observers of a key (the tray, the tray-only
/// mode, the shell) follow. Every setting the application stores goes through here. Main thread.
class AppDefaults : public QObject
{
    Q_OBJECT

public:
    /// The domain in `file`; the standard one when no file is given.
    explicit AppDefaults(std::filesystem::path file = UserDefaults::standard().file(), QObject* parent = nullptr);

    /// For reading: writes go through set() and remove().
    const UserDefaults& defaults() const { return m_defaults; }

    /// A Bool key, `fallback` when absent or of another type.
    bool boolean(const std::string& key, bool fallback) const;

    /// A Bool setting, its default when absent or of another type.
    bool boolean(const SettingsKeys::Setting<bool>& setting) const { return boolean(setting.key, setting.fallback); }

    /// What the screens go on with once a write is refused.
    enum class Refused
    {
        /// The stored value: the control shows it again.
        storedStays,
        /// The value written, until Korvane quits (the storefront the window shows, the welcome
        /// screen done); the stored one comes back at the next start.
        appliesUntilQuit,
    };

    bool setBoolean(const std::string& key, bool value, Refused refused = Refused::storedStays);

    /// Writes a value, the file whole, or leaves the stored one: a write that fails (a full disk, a
    /// read-only folder) is told through notStored with the system's reason and what applies
    /// meanwhile (`refused`), and never throws, so no screen or task ends because a setting could
    /// not be kept. True when stored.
    bool set(const std::string& key, nlohmann::json value, Refused refused = Refused::storedStays);
    bool remove(const std::string& key, Refused refused = Refused::storedStays);

    /// A change of the key as the user would name it ("Change how often prices are checked").
    static QString changeText(const std::string& key);

    /// Whether the key holds what Korvane remembers for itself (a date, the tab last shown) rather
    /// than a choice of the user's: its writes come again without the user asking.
    static bool isRemembered(const std::string& key);

signals:
    /// A value was stored.
    void changed(const QString& key);
    /// A change was not stored: the key keeps its stored value. `description` names the change as
    /// changeText() does, `reason` is the system's; `appliesUntilQuit` when the screens go on with
    /// the value not stored (Refused::appliesUntilQuit).
    void notStored(const QString& key, const QString& description, const QString& reason, bool appliesUntilQuit);

private:
    void failed(const std::string& key, const std::exception& error, Refused refused);

    UserDefaults m_defaults;
};

} // namespace korvane
