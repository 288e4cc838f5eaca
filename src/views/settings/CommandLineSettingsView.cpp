#include "views/settings/CommandLineSettingsView.h"

#include "app/DesktopTexts.h"
#include "app/FileManager.h"
#include "components/AlertBox.h"
#include "components/FolderDialog.h"
#include "components/SheetPresenter.h"
#include "components/Theme.h"
#include "components/TintedSymbol.h"
#include "services/SkillInstaller.h"
#include "views/settings/FormText.h"

#include <QClipboard>
#include <QDir>
#include <QFontDatabase>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>

namespace korvane {

namespace {

std::optional<std::filesystem::path> askForFolder(QWidget* parent, const std::filesystem::path& start)
{
    const FolderDialog::Texts texts{
        QCoreApplication::translate("CommandLineSettingsView", "Skills Folder"),
        QCoreApplication::translate("CommandLineSettingsView",
                                    "Choose the skills folder for your agent, usually ~/.claude/skills."),
        QCoreApplication::translate("CommandLineSettingsView", "Install Here"),
    };
    const auto folder = FolderDialog::choose(parent, texts, QString::fromStdString(start.string()));
    if (!folder) {
        return std::nullopt;
    }
    return std::filesystem::path(folder->toStdString());
}

std::filesystem::path runningProgram()
{
    std::error_code error;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : path;
}

// The text as rich text, each word between backticks in the monospaced family.
QString withInlineCode(const QString& text, const QString& codeFamily)
{
    const QStringList parts = text.split(QLatin1Char('`'));
    QString html;
    for (qsizetype index = 0; index < parts.size(); ++index) {
        const QString escaped = parts[index].toHtmlEscaped();
        html +=
            index % 2 == 1
                ? QStringLiteral("<span style=\"font-family: '%1'\">%2</span>").arg(codeFamily.toHtmlEscaped(), escaped)
                : escaped;
    }
    return html;
}

} // namespace

CommandLineSettingsView::CommandLineSettingsView(QWidget* parent, FolderChooser chooser)
    : QWidget(parent)
    , m_chooser(chooser ? std::move(chooser) : FolderChooser(askForFolder))
    , m_copy(new QPushButton(this))
    , m_installedRow(new QWidget(this))
    , m_installedText(FormText::label({}, FormText::Role::caption, FormText::Tone::primary, m_installedRow))
    , m_errorText(FormText::label({}, FormText::Role::caption, FormText::Tone::failure, this))
{
    setObjectName(QStringLiteral("commandLineTab"));
    m_copy->setObjectName(QStringLiteral("copyInstallCommandButton"));
    m_errorText->setObjectName(QStringLiteral("installError"));
    m_installedText->setObjectName(QStringLiteral("installedText"));
    m_installedText->setTextInteractionFlags(Qt::TextSelectableByMouse);

    QVBoxLayout* commandLine = nullptr;
    QGroupBox* commandBox = FormText::section(tr("Command Line"), commandLine, this);
    commandLine->addWidget(FormText::label(tr("Korvane answers questions on the command line too, which is how "
                                              "scripts and AI agents can use it. Same app, same data, no separate "
                                              "download."),
                                           FormText::Role::caption, FormText::Tone::secondary, commandBox));
    auto* example = FormText::label(QStringLiteral("korvane search \"markdown editor\" --json"),
                                    FormText::Role::caption, FormText::Tone::secondary, commandBox);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(example->font().pointSizeF());
    example->setFont(mono);
    example->setTextInteractionFlags(Qt::TextSelectableByMouse);
    commandLine->addWidget(example);
    auto* buttons = new QHBoxLayout;
    auto* show = new QPushButton(DesktopTexts::text(DesktopTexts::kShowAppInFileManager), commandBox);
    show->setObjectName(QStringLiteral("showAppButton"));
    buttons->addWidget(m_copy);
    buttons->addWidget(show);
    buttons->addStretch();
    commandLine->addLayout(buttons);
    auto* paste = FormText::label({}, FormText::Role::caption, FormText::Tone::secondary, commandBox);
    paste->setObjectName(QStringLiteral("pasteInTerminalCaption"));
    paste->setTextFormat(Qt::RichText);
    paste->setText(withInlineCode(DesktopTexts::text(DesktopTexts::kPasteInTerminal), mono.family()));
    commandLine->addWidget(paste);

    QVBoxLayout* skill = nullptr;
    QGroupBox* skillBox = FormText::section(tr("Agent Skill"), skill, this);
    skill->addWidget(FormText::label(tr("Installs instructions that teach an AI coding agent how to use Korvane: which "
                                        "commands exist, what the JSON means, and the traps in Apple's data. Claude "
                                        "Code reads skills from ~/.claude/skills."),
                                     FormText::Role::caption, FormText::Tone::secondary, skillBox));
    auto* install = new QPushButton(tr("Install Agent Skill…"), skillBox);
    install->setObjectName(QStringLiteral("installSkillButton"));
    auto* installRow = new QHBoxLayout;
    installRow->addWidget(install);
    installRow->addStretch();
    skill->addLayout(installRow);
    auto* installed = new QHBoxLayout(m_installedRow);
    installed->setContentsMargins(0, 0, 0, 0);
    installed->setSpacing(6);
    auto* tick = new QLabel(m_installedRow);
    tick->setObjectName(QStringLiteral("installedTick"));
    tick->setPixmap(
        tintedSymbol(QStringLiteral("checkmark.circle.fill"), Theme::green(palette()), 14, devicePixelRatioF()));
    auto* reveal = new QPushButton(tr("Show"), m_installedRow);
    reveal->setObjectName(QStringLiteral("revealSkillButton"));
    reveal->setFlat(true);
    reveal->setCursor(Qt::PointingHandCursor);
    installed->addWidget(tick);
    installed->addWidget(m_installedText, 1);
    installed->addWidget(reveal);
    skill->addWidget(m_installedRow);
    skill->addWidget(m_errorText);
    skill->addWidget(FormText::label(tr("You choose the folder, and nothing is written anywhere else."),
                                     FormText::Role::caption, FormText::Tone::secondary, skillBox));

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(12);
    layout->addWidget(commandBox);
    layout->addWidget(skillBox);
    layout->addStretch();

    connect(m_copy, &QPushButton::clicked, this, &CommandLineSettingsView::copyInstallCommand);
    connect(show, &QPushButton::clicked, this, &CommandLineSettingsView::showAppInFileManager);
    connect(install, &QPushButton::clicked, this, &CommandLineSettingsView::chooseSkillFolder);
    connect(reveal, &QPushButton::clicked, this, &CommandLineSettingsView::revealInstalledSkill);
    refresh();
}

std::filesystem::path CommandLineSettingsView::startFolder(const std::filesystem::path& home)
{
    std::error_code error;
    const auto skills = home / ".claude" / "skills";
    return std::filesystem::exists(skills, error) ? skills : home;
}

void CommandLineSettingsView::copyInstallCommand()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(QString::fromStdString(SkillInstaller::linkCommand()));
    m_copied = true;
    refresh();
    // Each click resets on its own; a reset that finds the label already back changes nothing.
    QTimer::singleShot(3000, this, [this] {
        m_copied = false;
        refresh();
    });
}

void CommandLineSettingsView::showAppInFileManager()
{
    const auto program = runningProgram();
    if (program.empty()) {
        return;
    }
    FileManager::reveal(program, [view = QPointer<CommandLineSettingsView>(this)](const QString& reason) {
        if (view) {
            view->tellRevealFailed(DesktopTexts::text(DesktopTexts::kShowAppInFileManager),
                                   tr("Korvane couldn't show the app in the file manager."), reason);
        }
    });
}

void CommandLineSettingsView::tellRevealFailed(const QString& title, const QString& what, const QString& reason)
{
    auto* alert = AlertBox::make(QMessageBox::Warning, title, what, QMessageBox::Ok, window());
    alert->setObjectName(QStringLiteral("fileManagerAlert"));
    AlertBox::setInformativeText(*alert, reason);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    SheetPresenter::open(*alert);
}

void CommandLineSettingsView::chooseSkillFolder()
{
    const auto folder = m_chooser(this, startFolder(QDir::homePath().toStdString()));
    if (!folder) {
        return;
    }
    try {
        m_installedPath = SkillInstaller::install(*folder);
        m_installError.reset();
    } catch (const std::exception& error) {
        m_installError = QString::fromStdString(error.what());
        m_installedPath.reset();
    }
    refresh();
}

void CommandLineSettingsView::revealInstalledSkill()
{
    if (m_installedPath) {
        FileManager::reveal(*m_installedPath, [view = QPointer<CommandLineSettingsView>(this)](const QString& reason) {
            if (view) {
                view->tellRevealFailed(tr("Show"), tr("Korvane couldn't show the skill in the file manager."), reason);
            }
        });
    }
}

void CommandLineSettingsView::refresh()
{
    m_copy->setText(m_copied ? tr("Copied") : tr("Copy Install Command"));
    m_installedRow->setVisible(m_installedPath.has_value());
    if (m_installedPath) {
        m_installedText->setText(tr("Installed to %1").arg(QString::fromStdString(m_installedPath->string())));
    }
    m_errorText->setVisible(m_installError.has_value());
    m_errorText->setText(m_installError.value_or(QString()));
}

} // namespace korvane
