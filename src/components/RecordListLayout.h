#pragma once

#include <QString>

class QBoxLayout;
class QFrame;
class QHBoxLayout;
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

/// The page's top bar: the titles at the leading edge; the page adds its controls after them.
QHBoxLayout* headerBar(QBoxLayout* titles);

/// The thin line between a page's bars and its content, in the palette's mid colour.
QFrame* divider(QWidget* parent);

/// Lays the page out as its bar over the content, which takes the rest of the height.
void pageColumn(QWidget& page, QBoxLayout* bar, QWidget* content);

} // namespace RecordListLayout

} // namespace korvane
