#pragma once

#include "app/PageContext.h"
#include "models/AppRef.h"
#include "views/shell/Page.h"

class QStackedLayout;

namespace korvane {

class AppDetailLoader;
class AppDetailPage;
class ContentUnavailableView;

/// Opens an app by reference: a progress indicator while the record is found, then the app's
/// detail page, or "Couldn't Load App" with Try Again.
class AppDetailLoaderPage : public Page
{
    Q_OBJECT

public:
    AppDetailLoaderPage(AppRef ref, const PageContext& context, QWidget* parent = nullptr);

    QString title() const override;

    /// Shows another app; the previous one is gone at once.
    void setRef(AppRef ref);

    AppDetailLoader& loader() { return *m_loader; }

    /// The detail page once the record is there, else null.
    AppDetailPage* detailPage() const { return m_detail; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void showStatus();

    const PageContext& m_context;
    AppDetailLoader* m_loader;
    QStackedLayout* m_stack;
    QWidget* m_progress;
    ContentUnavailableView* m_failure;
    AppDetailPage* m_detail = nullptr;
};

} // namespace korvane
