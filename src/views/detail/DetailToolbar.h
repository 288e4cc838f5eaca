#pragma once

#include "models/ITunesApp.h"

#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

class QAction;
class QHBoxLayout;
class QMenu;
class QToolButton;

namespace korvane {

class AppDetailState;
class WatchButton;
class WatchedKeys;

/// The detail page's toolbar: the watch toggle, then the collection menu's place, then the share
/// menu, which copies the app's store link and carries the report items given to it.
class DetailToolbar : public QWidget
{
    Q_OBJECT

public:
    /// `keys` must outlive the toolbar.
    DetailToolbar(AppDetailState& state, WatchedKeys& keys, QWidget* parent = nullptr);

    /// The app's own store address when it has one that parses, else the one built from the web host,
    /// the storefront and the track id.
    static std::optional<QUrl> storeLink(const ITunesApp& app, const std::string& country);

    /// The link of the page's record in the storefront it was answered in.
    std::optional<QUrl> storeLink() const;

    /// Puts the store link on the clipboard as plain text; nothing without a link.
    void copyStoreLink() const;

    /// Places the collection menu between the watch toggle and the share menu; the toolbar owns it.
    void setCollectionControl(QWidget* control);

    /// Adds a report export item to the share menu, after the ones added before and before Print….
    QAction* addReportExport(const QString& label, std::function<void()> run);

    /// Shows "Print…" as the share menu's last item, running `run`.
    QAction* setPrintReport(std::function<void()> run);

    WatchButton& watchButton() { return *m_watch; }

    QMenu& shareMenu() { return *m_shareMenu; }

private:
    void follow();

    AppDetailState& m_state;
    QHBoxLayout* m_row;
    WatchButton* m_watch;
    QWidget* m_collection = nullptr;
    QToolButton* m_share;
    QMenu* m_shareMenu;
    QAction* m_copyLink;
    /// The divider above the exports; the exports go in before the one above Print….
    QAction* m_exportsDivider;
    QAction* m_printDivider;
    QAction* m_print = nullptr;
};

} // namespace korvane
