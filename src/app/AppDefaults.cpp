#include "app/AppDefaults.h"

#include <QtDebug>

namespace korvane {

AppDefaults::AppDefaults(std::filesystem::path file, QObject* parent)
    : QObject(parent)
    , m_defaults(std::move(file))
{
    m_defaults.setChangeHandler([this](const std::string& key) { emit changed(QString::fromStdString(key)); });
}

bool AppDefaults::boolean(const std::string& key, bool fallback) const
{
    return m_defaults.boolean(key).value_or(fallback);
}

void AppDefaults::setBoolean(const std::string& key, bool value)
{
    set(key, value);
}

void AppDefaults::set(const std::string& key, nlohmann::json value)
{
    try {
        m_defaults.set(key, std::move(value));
    } catch (const std::exception& error) {
        qWarning("Korvane: could not store the setting %s: %s", key.c_str(), error.what());
    }
}

void AppDefaults::remove(const std::string& key)
{
    try {
        m_defaults.remove(key);
    } catch (const std::exception& error) {
        qWarning("Korvane: could not remove the setting %s: %s", key.c_str(), error.what());
    }
}

} // namespace korvane
