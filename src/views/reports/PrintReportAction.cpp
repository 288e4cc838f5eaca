/*
 * Keeps one shared list of pages and their print actions, newest last, and answers lookups by
 * walking it from the back. Pages are held through QPointer, so the entry of a page that has died
 * reads as null until prune() drops it. Listeners hear changed() when the list is altered or the
 * focus moves, and can then ask focused() again.
 */
#include "views/reports/PrintReportAction.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace korvane {

PrintReportActions& PrintReportActions::shared()
{
    static auto* actions = new PrintReportActions;
    return *actions;
}

PrintReportActions::PrintReportActions()
{
    // These connections are made once, on the first call of shared(), so the application object
    // must exist by then.
    connect(qApp, &QApplication::focusChanged, this, &PrintReportActions::changed);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &PrintReportActions::changed);
}

void PrintReportActions::publish(QWidget& page, PrintReportAction action)
{
    prune();
    const auto same = [&page](const Entry& entry) {
        return entry.page == &page;
    };
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(), same), m_entries.end());
    // A page that publishes again is already connected; the unique connection keeps its end from
    // being handled twice.
    connect(&page, &QObject::destroyed, this, &PrintReportActions::pageDestroyed, Qt::UniqueConnection);
    m_entries.push_back({&page, std::move(action)});
    emit changed();
}

void PrintReportActions::withdraw(QWidget& page)
{
    const auto before = m_entries.size();
    const auto same = [&page](const Entry& entry) {
        return entry.page == &page;
    };
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(), same), m_entries.end());
    if (m_entries.size() != before) {
        emit changed();
    }
}

std::optional<PrintReportAction> PrintReportActions::actionFor(const QWidget* window) const
{
    if (!window) {
        return std::nullopt;
    }
    for (auto entry = m_entries.rbegin(); entry != m_entries.rend(); ++entry) {
        if (entry->page && entry->page->window() == window && entry->page->isVisible()) {
            return entry->action;
        }
    }
    return std::nullopt;
}

std::optional<PrintReportAction> PrintReportActions::focused() const
{
    return actionFor(QApplication::activeWindow());
}

void PrintReportActions::pageDestroyed()
{
    // QPointer already reads null when destroyed is emitted, so prune() finds the entry without
    // touching the dying page.
    prune();
    emit changed();
}

void PrintReportActions::prune()
{
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(), [](const Entry& entry) { return !entry.page; }),
                    m_entries.end());
}

} // namespace korvane
