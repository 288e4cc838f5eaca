#pragma once

#include "models/WatchedApp.h"

#include <QDialog>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QCheckBox;
class QLineEdit;

namespace korvane {

class ImageLoader;

/// The alert rules of one watched app: four switches saved as they change, and a target price
/// written by Done. Each write carries only the field it sets, so that what a price check stored
/// while the sheet is open stays.
class AlertSettingsSheet : public QDialog
{
    Q_OBJECT

public:
    /// Sets the sheet's field on the stored entry as it is when the write is made.
    using Change = std::function<void(WatchedApp&)>;
    using Write = std::function<void(Change)>;

    /// The app's icon loads through `images`.
    AlertSettingsSheet(WatchedApp app, Write write, ImageLoader& images, QWidget* parent = nullptr);

    /// A target typed by the user: a comma reads as a decimal point; the whole text must be a finite
    /// number not below 0, else there is no target.
    static std::optional<double> parseTarget(const QString& text);

    /// The target as the field first shows it: two fraction digits with a point.
    static QString targetText(std::optional<double> target);

    const WatchedApp& app() const { return m_app; }

    /// Sets the switches to the entry as the store holds it, writing nothing: for when a switch's
    /// change could not be saved. The target price as typed stays until Done.
    void showStored(const WatchedApp& stored);

    void done(int result) override;

private:
    void setRule(bool WatchedApp::*rule, bool on);

    WatchedApp m_app;
    std::vector<std::pair<QCheckBox*, bool WatchedApp::*>> m_rules;
    Write m_write;
    QCheckBox* m_useTarget;
    QLineEdit* m_target;
};

} // namespace korvane
