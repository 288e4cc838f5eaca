#pragma once

#include "app/AppDefaults.h"
#include "app/AppState.h"

#include <QDir>
#include <QTemporaryDir>
#include <memory>

namespace korvane::test {

/// User defaults in a file of their own and the application state over them; `reset()` starts both
/// afresh, with nothing stored.
struct AppStateRig
{
    QTemporaryDir dir;
    std::unique_ptr<AppDefaults> defaults;
    std::unique_ptr<AppState> state;

    void reset()
    {
        state.reset();
        defaults.reset();
        const QString file = dir.filePath(QStringLiteral("defaults.json"));
        QDir().remove(file);
        defaults = std::make_unique<AppDefaults>(std::filesystem::path(file.toStdString()));
        state = std::make_unique<AppState>(*defaults);
    }
};

} // namespace korvane::test
