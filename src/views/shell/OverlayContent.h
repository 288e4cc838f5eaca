#pragma once

#include "app/PageContext.h"
#include "models/ITunesApp.h"

#include <QWidget>
#include <functional>

namespace korvane {

/// The sheets of the main window, each shown one at a time over it.
enum class SheetKind
{
    onboarding,
    whatsNew,
    about,
};

/// The content of a sheet; `dismiss` closes the sheet, as its own buttons do.
QWidget* makeSheetContent(SheetKind kind, const PageContext& context, std::function<void()> dismiss);

/// The quick-search palette: `close` hides it; `onSelect` is called with the app the user chose,
/// after `close`.
QWidget* makeQuickSearchPalette(std::function<void()> close, std::function<void(const ITunesApp&)> onSelect);

} // namespace korvane
