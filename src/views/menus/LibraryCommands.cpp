/*
 * Exports the library to a file and imports one, with the store work done on the worker. An export
 * reads through the worker's reader, then returns to the main thread to offer a save dialog; an
 * import first asks for a file, then runs as a change on the worker and returns to tell the
 * result. Each job carries its result back in an Outcome, so exceptions become text before the
 * threads change. settled is emitted once a job's outcome has been handed on, whether it succeeded
 * or failed.
 */
#include "views/menus/LibraryCommands.h"

#include "app/Handoff.h"
#include "app/StoreWorker.h"
#include "app/UnsavedReason.h"
#include "components/AlertBox.h"
#include "components/FileDialogFolder.h"
#include "components/FileExporter.h"
#include "components/SaveFailureAlert.h"
#include "components/SaveFileDialog.h"
#include "components/SheetPresenter.h"
#include "platform/StoreError.h"
#include "services/LibraryTransfer.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace korvane {

namespace {

// An empty error means success. On success bytes holds the exported file's content or, after an
// import, the summary to show.
struct Outcome
{
    std::string bytes;
    std::string error;
};

// The whole file, or the system's words for why it cannot be read.
std::string readWholeFile(const std::string& path)
{
    // Cleared first, so that a failed open is not described by an error left over from an earlier
    // call.
    errno = 0;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw std::runtime_error("The file could not be opened: " + std::string(std::strerror(errno)) + ".");
    }
    std::ostringstream bytes;
    // An empty file is no error here: inserting nothing sets the fail bit on `bytes` only, and an
    // empty string goes on to the import.
    bytes << file.rdbuf();
    if (file.bad()) {
        throw std::runtime_error("The file could not be read.");
    }
    return bytes.str();
}

} // namespace

LibraryCommands::LibraryCommands(StoreWorker& worker, SaveFailureAlert& saveFailures, QWidget& window, QObject* parent)
    : QObject(parent)
    , m_worker(worker)
    , m_saveFailures(saveFailures)
    , m_window(&window)
{}

void LibraryCommands::addItems(QMenu& menu)
{
    menu.addAction(tr("Export Library…"), this, &LibraryCommands::exportLibrary);
    menu.addAction(tr("Export as CSV…"), this, &LibraryCommands::exportCSV);
    menu.addAction(tr("Import Library…"), this, &LibraryCommands::chooseImport);
}

void LibraryCommands::exportLibrary()
{
    exportAs(Format::json);
}

void LibraryCommands::exportCSV()
{
    exportAs(Format::csv);
}

void LibraryCommands::exportAs(Format format)
{
    // A guarded pointer, since this object may be destroyed while the job runs. The worker's part
    // only passes it along; the object itself is used back on the main thread.
    QPointer<LibraryCommands> self(this);
    m_worker.reader().run([self, format](ModelContext& context) {
        Outcome outcome;
        try {
            outcome.bytes =
                format == Format::json ? LibraryTransfer::exportJSON(context) : LibraryTransfer::exportCSV(context);
        } catch (const std::exception& failure) {
            // The failure ends here as text, which travels to the main thread in place of the
            // exception.
            outcome.error = failure.what();
        }
        postToMain(self, [self, format, done = std::move(outcome)] {
            if (!done.error.empty()) {
                // An empty file would look like an empty library: nothing is offered.
                self->showAlert(QMessageBox::Warning, tr("Export Failed"),
                                tr("The library could not be exported: %1").arg(QString::fromStdString(done.error)),
                                QStringLiteral("exportFailedAlert"));
            } else {
                self->offer(format, done.bytes);
            }
            // Emitted on both paths, also when offer() gave up because the window was gone.
            emit self->settled();
        });
    });
}

void LibraryCommands::offer(Format format, const std::string& bytes)
{
    // The window can have closed while the worker was exporting.
    if (!m_window) {
        return;
    }
    const ContentType type = format == Format::json ? ContentType::json : ContentType::commaSeparatedText;
    m_fileDialog = FileExporter::save(*m_window, bytes, type, QStringLiteral("Korvane Library"));
}

void LibraryCommands::chooseImport()
{
    if (!m_window) {
        return;
    }
    auto* dialog = new QFileDialog(m_window, tr("Import Library"));
    dialog->setObjectName(QStringLiteral("importDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // One existing file at a time, so fileSelected brings importFile a single path.
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(SaveFileDialog::nameFilter(ContentType::json));
    FileDialogFolder::prepare(*dialog);
    connect(dialog, &QFileDialog::fileSelected, this, &LibraryCommands::importFile);
    m_fileDialog = dialog;
    SheetPresenter::open(*dialog);
}

void LibraryCommands::importFile(const QString& path)
{
    QPointer<LibraryCommands> self(this);
    const QString description = tr("Import the library \u201C%1\u201D").arg(QFileInfo(path).fileName());
    // The worker is captured as a reference of its own, so that the job can report to it without
    // going through self; description and path are copied because the job may outlast this call.
    m_worker.runChange(description,
                       [self, &worker = m_worker, description, path = path.toStdString()](ModelContext& context) {
                           Outcome outcome;
                           try {
                               outcome.bytes = LibraryTransfer::importJSON(readWholeFile(path), context).summary();
                           } catch (const StoreError& failure) {
                               // Caught ahead of the general handler, so that the text comes from
                               // reason() and not from what().
                               outcome.error = failure.reason();
                           } catch (const std::exception& failure) {
                               outcome.error = failure.what();
                           }
                           if (!outcome.error.empty()) {
                               // The alert below tells it; Quit, which waits for this job, counts it too.
                               worker.reportToldFailure(description, outcome.error);
                           }
                           postToMain(self, [self, description, done = std::move(outcome)] {
                               if (done.error.empty()) {
                                   self->showAlert(QMessageBox::NoIcon, tr("Import Library"),
                                                   QString::fromStdString(done.bytes), QStringLiteral("importAlert"));
                               } else {
                                   self->tellImportFailure(description, QString::fromStdString(done.error));
                               }
                               emit self->settled();
                           });
                       });
}

void LibraryCommands::tellImportFailure(const QString& description, const QString& reason)
{
    // Through the window's teller of failures: held back while Quit lists it, and counted by Quit
    // while it is shown.
    m_saveFailures.tellInOwnBox({description, reason, {}},
                                [self = QPointer<LibraryCommands>(this), reason]() -> QWidget* {
                                    // The box may be asked for after this object is gone; null
                                    // then says that none was shown.
                                    if (!self) {
                                        return nullptr;
                                    }
                                    return self->showAlert(QMessageBox::Warning, tr("Import Library"),
                                                           tr("Import failed: %1.").arg(UnsavedReason::text(reason)),
                                                           QStringLiteral("importAlert"));
                                });
}

QMessageBox* LibraryCommands::showAlert(QMessageBox::Icon icon, const QString& title, const QString& message,
                                        const QString& name)
{
    auto* alert = AlertBox::make(icon, title, message, QMessageBox::Ok, m_window);
    alert->setObjectName(name);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    m_alert = alert;
    // With the window gone there is nothing to attach a sheet to, yet the outcome is still shown,
    // in a box of its own.
    if (m_window) {
        SheetPresenter::open(*alert);
    } else {
        alert->setWindowModality(Qt::ApplicationModal);
        alert->open();
    }
    // The alert deletes itself on closing, so callers must not hold on to the plain pointer.
    return alert;
}

} // namespace korvane
