#pragma once

#include "app/PageContext.h"

#include <QWidget>
#include <array>
#include <functional>

namespace korvane {

/// The release notes of this version as a sheet, with a way into the command-line settings.
/// Main thread.
class WhatsNewView : public QWidget
{
    Q_OBJECT

public:
    struct Item
    {
        const char* symbol;
        const char* title;
        const char* detail;
    };

    /// The notes, in the order shown.
    static const std::array<Item, 3>& items();

    /// `dismiss` closes the sheet.
    WhatsNewView(const PageContext& context, std::function<void()> dismiss, QWidget* parent = nullptr);

    /// Stores "commandLine" as the settings tab, opens the settings window and closes the sheet.
    void openCommandLineSettings();

protected:
    void showEvent(QShowEvent* event) override;

private:
    PageContext m_context;
    std::function<void()> m_dismiss;
};

} // namespace korvane
