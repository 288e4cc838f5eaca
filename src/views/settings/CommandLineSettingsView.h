#pragma once

#include <QString>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace korvane {

/// The Command Line tab: the line that puts `korvane` on the PATH (copied, never run), the
/// executable shown in the file manager, and the agent skill installed into a folder the user
/// picks. Main thread.
class CommandLineSettingsView : public QWidget
{
    Q_OBJECT

public:
    /// Asks for a folder, starting in the given one; none when the user cancels.
    using FolderChooser =
        std::function<std::optional<std::filesystem::path>(QWidget* parent, const std::filesystem::path& start)>;

    explicit CommandLineSettingsView(QWidget* parent = nullptr, FolderChooser chooser = {});

    /// The folder the chooser opens in: ~/.claude/skills when something is there, else home.
    static std::filesystem::path startFolder(const std::filesystem::path& home);

    bool copied() const { return m_copied; }

    const std::optional<std::filesystem::path>& installedPath() const { return m_installedPath; }

    const std::optional<QString>& installError() const { return m_installError; }

    void copyInstallCommand();
    void showAppInFileManager();
    void chooseSkillFolder();
    void revealInstalledSkill();

private:
    void refresh();
    /// Shows, as a sheet of the window, that the file manager could not show something, and why.
    void tellRevealFailed(const QString& title, const QString& what, const QString& reason);

    FolderChooser m_chooser;
    bool m_copied = false;
    std::optional<std::filesystem::path> m_installedPath;
    std::optional<QString> m_installError;
    QPushButton* m_copy;
    QWidget* m_installedRow;
    QLabel* m_installedText;
    QLabel* m_errorText;
};

} // namespace korvane
