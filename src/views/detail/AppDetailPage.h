#pragma once

#include "app/PageContext.h"
#include "views/detail/AppDetailState.h"
#include "views/shell/Page.h"

#include <map>

class QVBoxLayout;

namespace korvane {

class DetailReportActions;
class DetailTaskRunner;
class DetailToolbar;
template <class Rows>
class LiveQuery;

/// Everything Korvane knows of one app: a header, then the sections the user laid out, in the
/// user's order. The loaders fill the page's state while it is on screen; the sections draw it.
class AppDetailPage : public Page
{
    Q_OBJECT

public:
    /// A page for `app`; without a storefront or platform it follows the main window's choice.
    AppDetailPage(ITunesApp app, std::optional<std::string> country, std::optional<Platform> platform,
                  const PageContext& context, QWidget* parent = nullptr);
    ~AppDetailPage() override;

    QString title() const override;

    AppDetailState& state() { return *m_state; }

    DetailTaskRunner& tasks() { return *m_tasks; }

    /// The watch toggle, the collection menu's place and the share menu with the report items.
    DetailToolbar& toolbar() { return *m_toolbar; }

    /// The report's export and print, for the share menu; it publishes the page's print action.
    DetailReportActions& reportActions() { return *m_report; }

    /// The sections drawn now, in their order.
    std::vector<DetailSection> drawnSections() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void followStore();
    void followChartRecording();
    void layOutSections();

    const PageContext& m_context;
    AppDetailState* m_state;
    DetailTaskRunner* m_tasks;
    DetailToolbar* m_toolbar;
    DetailReportActions* m_report;
    QVBoxLayout* m_column;
    QWidget* m_header = nullptr;
    std::map<DetailSection, QWidget*> m_sections;
    std::vector<DetailSection> m_order;
};

} // namespace korvane
