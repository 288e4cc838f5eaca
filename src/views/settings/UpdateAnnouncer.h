#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>

namespace korvane {

class UpdaterService;

/// Shows what the updater found: the outcome of every check the user started, from the Help menu or
/// from Settings, and a newer version that an automatic check found. One box at a time, over the
/// active window. Main thread.
class UpdateAnnouncer : public QObject
{
    Q_OBJECT

public:
    explicit UpdateAnnouncer(UpdaterService& updater, QObject* parent = nullptr);
    /// Takes the box it shows with it.
    ~UpdateAnnouncer() override;

    /// The box shown now, or nothing.
    QMessageBox* shownBox() const { return m_box; }

private:
    void announce(bool userInitiated);

    UpdaterService& m_updater;
    QPointer<QMessageBox> m_box;
};

} // namespace korvane
