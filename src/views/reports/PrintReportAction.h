#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace korvane {

/// What "Print…" does for the page that published it. Two actions are the same when their ids are.
struct PrintReportAction
{
    QString id;
    std::function<void()> run;

    bool operator==(const PrintReportAction& other) const { return id == other.id; }
};

/// The print actions the pages publish, each for the window it is shown in: the menu command runs the
/// one of the active window. A page publishes while it is shown and withdraws when hidden or gone.
/// Main thread.
class PrintReportActions : public QObject
{
    Q_OBJECT

public:
    static PrintReportActions& shared();

    /// Publishes `action` for the window of `page`, replacing what the page published before.
    void publish(QWidget& page, PrintReportAction action);

    /// Withdraws what `page` published.
    void withdraw(QWidget& page);

    /// The action of a shown page in `window`; the most recently published one when there are several.
    std::optional<PrintReportAction> actionFor(const QWidget* window) const;

    /// The action of the application's active window.
    std::optional<PrintReportAction> focused() const;

signals:
    /// What an action is published for, or which window is active, may have changed.
    void changed();

private:
    PrintReportActions();

    struct Entry
    {
        QPointer<QWidget> page;
        PrintReportAction action;
    };

    void pageDestroyed();
    void prune();

    std::vector<Entry> m_entries;
};

} // namespace korvane
