#pragma once

#include <QLocale>

namespace korvane {

/// The locale of the widgets and dialogs Qt draws itself (spin boxes, file and print dialogs): English
/// in the user's region, as Korvane's own texts are written, so that none shows another language's
/// words or digits. The region is the one numbers are written for (LC_ALL, else LC_NUMERIC, else LANG).
namespace WidgetLocale {

/// English in the user's region; Qt's English where it knows no English for the region.
QLocale forUser();

/// Makes `forUser()` Qt's default locale: widgets made afterwards take it.
void install();

} // namespace WidgetLocale

} // namespace korvane
