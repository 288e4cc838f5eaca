#pragma once

#include <QString>

class QBoxLayout;
class QLabel;
class QListView;
class QWidget;

namespace korvane {

/// The parts every record-list page (watchlist, alerts, history) is made of, set up one way.
namespace RecordListLayout {

/// A list of painted cards on the window's background, scrolled by pixels, without selection, with
/// a context menu asked of the page; returned inset from the page's edges.
QWidget* insetList(QListView& list, const QString& accessibleName);

/// The page's title over its subtitle label (plain text, caption size), as a layout for its bar.
QBoxLayout* titleBlock(const QString& title, QLabel*& subtitle);

} // namespace RecordListLayout

} // namespace korvane
