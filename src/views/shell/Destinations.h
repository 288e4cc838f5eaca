#pragma once

#include "app/SidebarItem.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <QString>
#include <functional>
#include <string_view>
#include <vector>

namespace korvane {

class Page;
struct PageContext;

/// The sidebar's groups, in their order: Discover, Library, then Alerts alone without a header.
enum class SidebarSection
{
    discover,
    library,
    alerts,
};

/// One destination of the main window: everything the sidebar, the Go menu and the detail column
/// know about it.
struct Destination
{
    SidebarItem item;
    SidebarSection section;
    QString title;
    /// The symbol's name in the icon table.
    std::string_view symbol;
    /// Selects the destination from the Go menu; empty for none.
    QKeySequence shortcut;
    /// Makes the destination's root page with its initial state; called each time it is chosen.
    std::function<Page*(const PageContext&)> makePage;
};

/// The table of destinations, in sidebar order (which is also the Go menu's). A new screen is one
/// row here.
class Destinations
{
    Q_DECLARE_TR_FUNCTIONS(Destinations)

public:
    explicit Destinations(std::vector<Destination> rows);

    /// The ten destinations of the application.
    static const Destinations& standard();

    const std::vector<Destination>& rows() const { return m_rows; }

    /// The row of the item; the first row when the table has none for it.
    const Destination& row(SidebarItem item) const;

    bool contains(SidebarItem item) const;

    static QString sectionTitle(SidebarSection section);

private:
    std::vector<Destination> m_rows;
};

} // namespace korvane
