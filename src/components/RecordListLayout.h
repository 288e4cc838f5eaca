#pragma once

#include "components/PageHeaderLayout.h"

#include <QString>
#include <functional>

class QBoxLayout;
class QFrame;
class QLabel;
class QLayout;
class QListView;
class QWidget;

namespace korvane {

/// The parts every destination page is made of, set up one way.
namespace RecordListLayout {

/// A list of painted cards on the window's background, scrolled by pixels, without selection, with
/// a context menu asked of the page; returned inset from the page's edges.
QWidget* insetList(QListView& list, const QString& accessibleName);

/// Keeps the list at least as wide as its rows need (`leastRowWidth`, asked again whenever the rows
/// change) beside its scroll bar, so that the page never narrows it into what a row shows whole.
void keepRowsWhole(QListView& list, std::function<int()> leastRowWidth);

/// The page's title over its subtitle label, as a layout for its bar: every page's titles look
/// alike and take the same height, a subtitle or not.
QBoxLayout* titleBlock(const QString& title, QLabel*& subtitle);

/// The same, for a page that changes its title as it shows.
QBoxLayout* titleBlock(const QString& title, QLabel*& titleLabel, QLabel*& subtitle);

/// The page's top bar: the titles at the leading edge; the page adds its controls to it, which
/// go to the trailing edge, or below the titles when the bar is too narrow for both.
PageHeaderLayout* headerBar(QBoxLayout* titles);

/// The thin line between a page's bars and its content, in the palette's mid colour.
QFrame* divider(QWidget* parent);

/// Lays the page out as its bar over the content, which takes the rest of the height.
void pageColumn(QWidget& page, QLayout* bar, QWidget* content);

} // namespace RecordListLayout

} // namespace korvane
