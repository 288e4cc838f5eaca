#pragma once

#include "models/Environment.h"

#include <QProcessEnvironment>
#include <QString>

namespace korvane::test {

/// The environment a QProcess child is started with: this process's, with what the test set in the
/// overlay (`ScopedEnv`, `TempXdg`, `LocaleGuard`), which the process environment does not hold.
inline QProcessEnvironment childProcessEnvironment()
{
    QProcessEnvironment environment;
    for (const std::string& line : Environment::entries()) {
        const auto equals = line.find('=');
        environment.insert(
            QString::fromStdString(line.substr(0, equals)),
            QString::fromStdString(equals == std::string::npos ? std::string() : line.substr(equals + 1)));
    }
    return environment;
}

} // namespace korvane::test
