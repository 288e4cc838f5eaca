#pragma once

// moc cannot read the concepts beneath these headers.
#ifndef Q_MOC_RUN
#include "models/DealPlatform.h"
#include "models/DealSort.h"
#endif

#include <QWidget>
#include <string>

class QButtonGroup;
class QLineEdit;
class QProgressBar;
class QToolButton;

namespace korvane {

class AppState;

/// The deals page's toolbar: the search field, Scan for Deals, the platform picker, the Sort menu,
/// the storefront picker and, while a scan runs, a spinner. It announces what the user chose; the
/// page keeps the choices and shows them back through showState().
class DealsToolbar : public QWidget
{
    Q_OBJECT

public:
    explicit DealsToolbar(AppState& appState, QWidget* parent = nullptr);

    /// The scan's state, the chosen platform and the stored order's raw value as they are now.
    void showState(bool scanning, DealPlatform platform, const std::string& storedSort);

    QLineEdit& searchField() const { return *m_search; }

    QToolButton& scanButton() const { return *m_scan; }

    QToolButton& sortButton() const { return *m_sortButton; }

signals:
    void queryChanged(const QString& query);
    void scanRequested();
    void platformChosen(korvane::DealPlatform platform);
    void sortChosen(korvane::DealSort sort);

private:
    QWidget* makePlatformPicker();
    QToolButton* makeSortMenu();

    QLineEdit* m_search;
    QToolButton* m_scan;
    QButtonGroup* m_platforms;
    QToolButton* m_sortButton;
    QProgressBar* m_spinner;
};

} // namespace korvane
