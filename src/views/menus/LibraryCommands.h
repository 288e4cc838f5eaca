#pragma once

#include <QFileDialog>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <string>

class QMenu;
class QWidget;

namespace korvane {

class SaveFailureAlert;
class StoreWorker;

/// The File menu's library commands: "Export Library…" (JSON), "Export as CSV…" and "Import
/// Library…". The library is read and merged on the store's worker. An export that cannot be made
/// is reported and offers no file; an import ends in the "Import Library" alert with the summary or
/// the failure, which `saveFailures` times as it times the window's own. Main thread.
class LibraryCommands : public QObject
{
    Q_OBJECT

public:
    /// The dialogs open over `window`.
    LibraryCommands(StoreWorker& worker, SaveFailureAlert& saveFailures, QWidget& window, QObject* parent = nullptr);

    /// Adds the three items, in that order, to the menu.
    void addItems(QMenu& menu);

    void exportLibrary();
    void exportCSV();
    /// Opens the file dialog for a library JSON file.
    void chooseImport();
    /// Imports the file at the path and reports the result.
    void importFile(const QString& path);

    /// The dialog or alert the last command opened, while it is open.
    QFileDialog* fileDialog() const { return m_fileDialog; }

    QMessageBox* alert() const { return m_alert; }

signals:
    /// An export's bytes were read, or its failure reported; an import's alert is shown.
    void settled();

private:
    enum class Format
    {
        json,
        csv,
    };

    void exportAs(Format format);
    void offer(Format format, const std::string& bytes);
    /// A failure's box carries the warning icon; a report of what was done carries none.
    QMessageBox* showAlert(QMessageBox::Icon icon, const QString& title, const QString& message, const QString& name);
    void tellImportFailure(const QString& description, const QString& reason);

    StoreWorker& m_worker;
    SaveFailureAlert& m_saveFailures;
    QPointer<QWidget> m_window;
    QPointer<QFileDialog> m_fileDialog;
    QPointer<QMessageBox> m_alert;
};

} // namespace korvane
