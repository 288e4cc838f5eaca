#pragma once

#include <functional>

class QButtonGroup;
class QObject;

namespace korvane {

/// A row of exclusive toggles, chosen by whatever checks one of them: a click, a key, or the Toggle
/// action an assistive tool performs, which checks the button without clicking it.
namespace SegmentChoice {

/// Calls `chosen` with the id of each button of `group` that becomes checked, while `context` lives.
void onChosen(QButtonGroup& group, QObject* context, std::function<void(int)> chosen);

/// Checks the button of `id` as the state shows it, without telling `onChosen`'s listeners.
void show(QButtonGroup& group, int id);

} // namespace SegmentChoice

} // namespace korvane
