/*
 * Fills the two combo boxes and ties each to a value in AppState, in both directions. A chosen row
 * writes its item data to the state, and the state's change signal selects the matching row again
 * with the picker's signals blocked, so the update does not come back as a new choice. Rows have
 * to be filled before binding, because the first selection is looked up by item data.
 */
#include "views/settings/StorePickers.h"

#include "app/AppState.h"
#include "components/StorefrontListModel.h"
#include "models/Platform.h"

#include <QComboBox>

namespace korvane::StorePickers {

namespace {

void showCountry(QComboBox& picker, const std::string& code)
{
    // findData gives -1 for a code without a row, which leaves the picker with nothing selected.
    const QSignalBlocker blocker(&picker);
    picker.setCurrentIndex(picker.findData(QString::fromStdString(code)));
}

void showPlatform(QComboBox& picker, Platform platform)
{
    const QSignalBlocker blocker(&picker);
    picker.setCurrentIndex(picker.findData(QString::fromUtf8(rawValue(platform))));
}

} // namespace

void fillStorefronts(QComboBox& picker, const QString& gap)
{
    picker.setModel(new StorefrontListModel(gap, &picker));
}

QString platformTitle(int index)
{
    // The order has to match kAllPlatforms, since fillPlatforms pairs title and raw value by
    // index.
    static const char* const titles[] = {"Mac", "iPhone", "iPad"};
    return index >= 0 && index < 3 ? QLatin1String(titles[index]) : QString();
}

void fillPlatforms(QComboBox& picker)
{
    for (std::size_t i = 0; i < kAllPlatforms.size(); ++i) {
        picker.addItem(platformTitle(static_cast<int>(i)), QString::fromUtf8(rawValue(kAllPlatforms[i])));
    }
}

void bindStorefront(QComboBox& picker, AppState& state)
{
    showCountry(picker, state.country());
    // The picker is the context object, so both connections end with it; the state is held by
    // reference and has to outlive it.
    QObject::connect(&picker, &QComboBox::currentIndexChanged, &picker, [&picker, &state](int index) {
        if (index >= 0) {
            state.setCountry(picker.itemData(index).toString().toStdString());
        }
    });
    QObject::connect(&state, &AppState::countryChanged, &picker,
                     [&picker, &state] { showCountry(picker, state.country()); });
}

void bindPlatform(QComboBox& picker, AppState& state)
{
    showPlatform(picker, state.platform());
    QObject::connect(&picker, &QComboBox::currentIndexChanged, &picker, [&picker, &state](int index) {
        if (const auto platform = platformFromRaw(picker.itemData(index).toString().toStdString())) {
            state.setPlatform(*platform);
        }
    });
    QObject::connect(&state, &AppState::platformChanged, &picker,
                     [&picker, &state] { showPlatform(picker, state.platform()); });
}

} // namespace korvane::StorePickers
