#include "components/IconTable.h"

#include "components/SymbolIconEngine.h"

#include <QFile>
#include <algorithm>
#include <array>

namespace korvane {

namespace {

struct SymbolRow
{
    std::string_view symbol;
    /// The freedesktop icon name that means the same; empty where no standard name fits.
    const char* themeName;
};

// Every symbol has an SVG of the same name in resources/icons.
constexpr std::array kSymbols = {
    // The sidebar.
    SymbolRow{"chart.bar.fill", ""},
    SymbolRow{"magnifyingglass", "edit-find"},
    SymbolRow{"tag.fill", ""},
    SymbolRow{"square.stack.3d.up.fill", ""},
    SymbolRow{"star.fill", ""},
    SymbolRow{"folder.fill", ""},
    SymbolRow{"bookmark.fill", ""},
    SymbolRow{"square.split.2x1", ""},
    SymbolRow{"clock.arrow.circlepath", ""},
    SymbolRow{"bell.fill", ""},
    // Search presets and collections.
    SymbolRow{"lock.open.fill", ""},
    SymbolRow{"folder", ""},
    SymbolRow{"folder.badge.plus", ""},
    SymbolRow{"cart", ""},
    SymbolRow{"cart.fill", ""},
    SymbolRow{"star", ""},
    // Layouts, sections and badges.
    SymbolRow{"square.grid.2x2", ""},
    SymbolRow{"list.bullet", ""},
    SymbolRow{"rectangle.grid.1x2", ""},
    SymbolRow{"chart.line.uptrend.xyaxis", ""},
    SymbolRow{"text.bubble", ""},
    SymbolRow{"photo.on.rectangle", ""},
    SymbolRow{"info.circle", ""},
    SymbolRow{"iphone.gen3", ""},
    SymbolRow{"checkmark.circle.fill", ""},
    SymbolRow{"xmark.circle.fill", ""},
    SymbolRow{"exclamationmark.triangle", ""},
    SymbolRow{"exclamationmark.triangle.fill", ""},
    SymbolRow{"lock.open", ""},
    SymbolRow{"arrow.triangle.2.circlepath", ""},
    SymbolRow{"rosette", ""},
    SymbolRow{"laurel.leading", ""},
    SymbolRow{"laurel.trailing", ""},
    SymbolRow{"macbook", ""},
    SymbolRow{"iphone", ""},
    SymbolRow{"ipad", ""},
    // The watchlist, the alerts and their menus.
    SymbolRow{"bell", ""},
    SymbolRow{"bell.slash", ""},
    SymbolRow{"trash", "edit-delete"},
    SymbolRow{"star.slash", ""},
    SymbolRow{"arrow.up.forward.app", ""},
    SymbolRow{"arrow.down.circle.fill", ""},
    SymbolRow{"gift.fill", ""},
    SymbolRow{"target", ""},
    SymbolRow{"arrow.triangle.2.circlepath.circle.fill", ""},
    SymbolRow{"cart.badge.minus", ""},
    SymbolRow{"cart.badge.plus", ""},
    // Empty states.
    SymbolRow{"hourglass", ""},
    SymbolRow{"line.3.horizontal.decrease.circle", ""},
    // Commands.
    SymbolRow{"arrow.clockwise", "view-refresh"},
    SymbolRow{"arrow.down.circle", ""},
    SymbolRow{"plus.circle", ""},
    SymbolRow{"plus", "list-add"},
    SymbolRow{"tray", ""},
    SymbolRow{"square.and.arrow.up", ""},
    SymbolRow{"ellipsis.circle", ""},
    // Settings, onboarding and the release notes.
    SymbolRow{"gearshape", ""},
    SymbolRow{"bell.badge", ""},
    SymbolRow{"list.bullet.rectangle", ""},
    SymbolRow{"terminal", ""},
    SymbolRow{"line.3.horizontal", ""},
    SymbolRow{"globe", ""},
    SymbolRow{"shippingbox", ""},
    SymbolRow{"sparkles", ""},
    SymbolRow{"text.alignleft", ""},
    SymbolRow{"checkmark.seal.fill", ""},
    SymbolRow{"arrow.down.app.fill", ""},
    SymbolRow{"internaldrive.fill", ""},
    // My Apps.
    SymbolRow{"arrow.up.circle.fill", ""},
    SymbolRow{"internaldrive", "drive-harddisk"},
    SymbolRow{"icloud.and.arrow.down", ""},
    SymbolRow{"rectangle.3.group", ""},
    SymbolRow{"wifi.exclamationmark", ""},
    SymbolRow{"tag", ""},
    SymbolRow{"circle", ""},
    SymbolRow{"magnifyingglass.circle", ""},
    SymbolRow{"app.dashed", ""},
    // Result lists: ratings, chart movement, marks, the filter bar and the pickers.
    SymbolRow{"star.leadinghalf.filled", ""},
    SymbolRow{"arrow.up", ""},
    SymbolRow{"arrow.down", ""},
    SymbolRow{"line.3.horizontal.decrease.circle.fill", ""},
    SymbolRow{"arrow.up.arrow.down", ""},
    // The top charts page: its category menu and its error state.
    SymbolRow{"square.grid.3x3", ""},
    // Search views.
    SymbolRow{"bookmark", ""},
    SymbolRow{"macwindow", ""},
    SymbolRow{"chevron.right", ""},
    SymbolRow{"magnifyingglass.circle.fill", ""},
    // The detail page's platform and links blocks.
    SymbolRow{"appletv", ""},
    SymbolRow{"applewatch", ""},
    SymbolRow{"visionpro", ""},
    SymbolRow{"app", ""},
    SymbolRow{"cpu", ""},
    SymbolRow{"safari", ""},
    SymbolRow{"person.crop.square", ""},
    // The deals page's platform picker.
    SymbolRow{"square.stack.3d.up", ""},
    // The detail page's maintenance verdicts.
    SymbolRow{"clock.badge.exclamationmark", ""},
    SymbolRow{"xmark.seal.fill", ""},
    SymbolRow{"questionmark.circle", ""},
    // The app context menu's My Apps entry while the app is in My Apps.
    SymbolRow{"square.stack.3d.up.slash", ""},
    // The screenshot window.
    SymbolRow{"chevron.left", ""},
    SymbolRow{"minus.magnifyingglass", "zoom-out"},
    SymbolRow{"plus.magnifyingglass", "zoom-in"},
    SymbolRow{"square.and.arrow.down", "document-save"},
    SymbolRow{"square.and.arrow.down.on.square", ""},
    SymbolRow{"xmark", "window-close"},
};

constexpr std::string_view kPlaceholder = "app.dashed";

const SymbolRow* find(std::string_view symbol)
{
    const auto found =
        std::find_if(kSymbols.begin(), kSymbols.end(), [symbol](const SymbolRow& row) { return row.symbol == symbol; });
    return found != kSymbols.end() ? &*found : nullptr;
}

QIcon bundled(std::string_view symbol)
{
    if (!QFile::exists(IconTable::resourcePath(symbol))) {
        return {};
    }
    return QIcon(new SymbolIconEngine(QString::fromUtf8(symbol.data(), static_cast<qsizetype>(symbol.size()))));
}

} // namespace

QIcon IconTable::icon(std::string_view symbolName)
{
    const SymbolRow* row = find(symbolName);
    if (row == nullptr) {
        return bundled(kPlaceholder);
    }
    if (*row->themeName != '\0' && QIcon::hasThemeIcon(QLatin1String(row->themeName))) {
        return QIcon::fromTheme(QLatin1String(row->themeName));
    }
    return bundled(row->symbol);
}

bool IconTable::contains(std::string_view symbolName)
{
    return find(symbolName) != nullptr;
}

QString IconTable::resourcePath(std::string_view symbolName)
{
    if (!contains(symbolName)) {
        return {};
    }
    return QStringLiteral(":/icons/") + QString::fromUtf8(symbolName) + QStringLiteral(".svg");
}

} // namespace korvane
