#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <functional>

class QMessageBox;
class QWidget;

namespace korvane {

class AppDefaults;
class StoreWorker;

/// Tells the user, over the window in use, which of their changes the store could not save and
/// why, each change with its own reason. The application has one; failures that come while its
/// alert is open join that alert rather than stacking another. A screen that tells a failure in a
/// box of its own (the import's alert, the scan's, through StoreWorker::tellInOwnBox) opens that box
/// through here too, so that Quit holds it back and counts it as it does the alert's. Main thread.
class SaveFailureAlert : public QObject
{
    Q_OBJECT

public:
    /// A change that was not saved, and why: the store's words or the screen's.
    struct UnsavedChange
    {
        QString description;
        QString reason;
        /// What the change was kept in, for a change kept elsewhere than the library (a setting).
        QString keptIn;
        /// A setting whose unstored value the screens go on with until Korvane quits.
        bool appliesUntilQuit = false;
    };

    /// Opens a screen's own box for a failure; returns it, or null when the screen is gone.
    using BoxOpener = std::function<QWidget*()>;

    explicit SaveFailureAlert(StoreWorker& worker, QObject* parent = nullptr);
    /// Closes an alert still open: one shown with no window to hang on has no other owner.
    ~SaveFailureAlert() override;

    SaveFailureAlert(const SaveFailureAlert&) = delete;
    SaveFailureAlert& operator=(const SaveFailureAlert&) = delete;

    /// Also tells the settings that `defaults` could not store, each with the system's reason. What
    /// Korvane remembers for itself (AppDefaults::isRemembered) is told once for a reason, until a
    /// setting is stored again.
    void tellSettingsOf(AppDefaults& defaults);

    /// The alert while it is open, else null.
    QMessageBox* alert() const { return m_alert; }

    /// A change and its reason as a line of a list of several ("Watch “Notes” (The disk is full)").
    static QString listLine(const UnsavedChange& change);

    /// Tells `change` in the box `open` opens: now, or once failures are no longer held.
    void tellInOwnBox(const UnsavedChange& change, BoxOpener open);

    /// From now on failures wait rather than open a box: Quit lists them in its own prompt, so that
    /// each is told in one box and no OK of another box answers Quit. The failures whose boxes are
    /// still open (not yet dismissed) wait too, their boxes closed: they are returned, for Quit to
    /// list with those that follow.
    QList<UnsavedChange> hold();

    /// Ends hold(): the failures that waited are shown, or dropped when Quit's prompt listed them.
    void release(bool showHeld);

signals:
    /// A setting was refused and is told: shown, or held while Quit lists the failures.
    void settingNotStored(const korvane::SaveFailureAlert::UnsavedChange& change);

private:
    /// A failure to tell: in the alert, or in a screen's own box when `ownBox` is set.
    struct Failure
    {
        UnsavedChange change;
        BoxOpener ownBox;
    };

    /// A screen's own box on screen, with the failure it tells.
    struct OpenBox
    {
        Failure failure;
        QPointer<QWidget> box;
    };

    void report(const QString& description, const QString& reason);
    void settingRefused(const QString& key, const UnsavedChange& change);
    void tell(const Failure& failure);
    void openOwnBox(const Failure& failure);

    /// A settings file and how many of the changes told were kept in it, by what applies meanwhile.
    struct SettingsFile
    {
        QString file;
        int stored = 0;
        int untilQuit = 0;
    };

    void open();
    /// Title, list and advice for the changes gathered so far.
    void showChanges();
    static void countSetting(QList<SettingsFile>& files, const UnsavedChange& change);
    /// What stays as stored in `settings.file`, and what applies until Korvane quits.
    static QString settingsAdvice(const SettingsFile& settings, bool several);

    QPointer<StoreWorker> m_worker;
    QPointer<QMessageBox> m_alert;
    QList<UnsavedChange> m_changes;
    QList<OpenBox> m_ownBoxes;
    bool m_holding = false;
    QList<Failure> m_held;
    /// What Korvane remembers for itself told as not stored since a setting was last stored, with
    /// the reasons.
    QSet<std::pair<QString, QString>> m_toldRemembered;
};

} // namespace korvane
