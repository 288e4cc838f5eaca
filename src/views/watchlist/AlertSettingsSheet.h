#pragma once

#include "models/WatchedApp.h"

#include <QDialog>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QCheckBox;
class QLabel;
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

    /// The target as the field first shows it: as the user's region writes numbers, with two to six
    /// fraction digits and no grouping ("4,79" under de_DE).
    static QString targetText(std::optional<double> target);

    const WatchedApp& app() const { return m_app; }

    /// Sets the switches to the entry as the store holds it, writing nothing: for when a switch's
    /// change could not be saved. The target price as typed stays until Done.
    void showStored(const WatchedApp& stored);

    /// The entry is gone (taken off the watchlist, or replaced by a new one): the switches and the
    /// target go back to what was stored and out of use, `why` says so, and Done closes without writing.
    void showGone(const QString& why);

    bool isGone() const { return m_goneShown; }

    /// Done writes the target typed (none for an empty field) unless the target is left as the sheet
    /// showed it; a text that is no price is said in the sheet, which stays open and writes nothing.
    void done(int result) override;

private:
    void setRule(bool WatchedApp::*rule, bool on);
    /// The target Done writes, or nothing while the field holds no price.
    std::optional<std::optional<double>> typedTarget() const;
    /// Whether the switch and the field are as the sheet opened with them.
    bool targetLeftAsShown() const;

    WatchedApp m_app;
    /// The entry as last known stored: the sheet as opened, then as showStored() set it.
    WatchedApp m_stored;
    std::vector<std::pair<QCheckBox*, bool WatchedApp::*>> m_rules;
    Write m_write;
    QCheckBox* m_useTarget;
    QLineEdit* m_target;
    QString m_shownTarget;
    QLabel* m_targetError;
    QLabel* m_gone;
    bool m_goneShown = false;
};

} // namespace korvane
