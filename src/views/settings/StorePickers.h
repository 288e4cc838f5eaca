#pragma once

#include <QString>

class QComboBox;

namespace korvane {

class AppState;

/// The storefront and platform pickers of the settings window and the onboarding, bound to the
/// application's storefront and platform: choosing a row sets it at once, and a change made
/// elsewhere moves the picker.
namespace StorePickers {

/// Fills the empty picker with one row per storefront in table order: the flag, `gap` and the name,
/// tagged with the code; typing a name chooses its row. The settings window's gap is one space, the
/// onboarding's two.
void fillStorefronts(QComboBox& picker, const QString& gap);

/// Rows "Mac", "iPhone", "iPad", tagged with the platform's raw value.
void fillPlatforms(QComboBox& picker);

/// "Mac", "iPhone" or "iPad" for a raw platform value.
QString platformTitle(int index);

/// Binds a filled storefront picker to the storefront of `state`.
void bindStorefront(QComboBox& picker, AppState& state);

/// Binds a filled platform picker to the platform of `state`.
void bindPlatform(QComboBox& picker, AppState& state);

} // namespace StorePickers

} // namespace korvane
