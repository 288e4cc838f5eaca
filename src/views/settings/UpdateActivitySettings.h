#pragma once

#include <QGroupBox>
#include <array>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace korvane {

class AppDefaults;
struct MaintenanceThresholds;

/// The "Update Activity" section: whether app pages show the maintenance rating, its three month
/// thresholds with a legend of what they give, and Reset. Writes its keys at once. Main thread.
class UpdateActivitySettings : public QGroupBox
{
    Q_OBJECT

public:
    explicit UpdateActivitySettings(AppDefaults& defaults, QWidget* parent = nullptr);

    /// The thresholds the legend and Reset use: the stored ones, kept in order within 1…120.
    static MaintenanceThresholds legendThresholds(long long slowing, long long stale, long long abandoned);

    /// Writes 6, 12 and 24 months.
    void reset();

private:
    long long stored(const char* key, long long fallback) const;
    void store(const char* key, int months);
    void reload();

    AppDefaults& m_defaults;
    QCheckBox* m_show;
    QWidget* m_thresholds;
    std::array<QSpinBox*, 3> m_steppers{};
    std::array<QLabel*, 3> m_values{};
    std::array<QLabel*, 4> m_legendLabels{};
    std::array<QLabel*, 4> m_legendDetails{};
    QLabel* m_caption;
    QPushButton* m_reset;
};

} // namespace korvane
