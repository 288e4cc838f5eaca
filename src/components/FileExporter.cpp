#include "components/FileExporter.h"

#include "components/SaveFileDialog.h"
#include "components/SheetPresenter.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSaveFile>

namespace korvane::FileExporter {

namespace {

QString exporterText(const char* source)
{
    return QCoreApplication::translate("FileExporter", source);
}

void reportFailure(QWidget& parent, const QString& path, const QString& error)
{
    auto* alert = new QMessageBox(QMessageBox::Warning, exporterText("Export Failed"),
                                  exporterText("\u201C%1\u201D could not be saved.").arg(QFileInfo(path).fileName()),
                                  QMessageBox::Ok, &parent);
    alert->setObjectName(QStringLiteral("exportFailedAlert"));
    alert->setInformativeText(error);
    alert->setTextFormat(Qt::PlainText);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    SheetPresenter::open(*alert);
}

} // namespace

QString write(const QString& path, const std::string& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return file.errorString();
    }
    if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size())) {
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    if (!file.commit()) {
        return file.errorString();
    }
    return {};
}

QFileDialog* save(QWidget& parent, std::string bytes, ContentType type, const QString& proposedName,
                  std::function<void(const QString& path)> saved)
{
    QFileDialog* dialog = SaveFileDialog::make(&parent, exporterText("Export"), type, proposedName);
    dialog->setObjectName(QStringLiteral("exportDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QWidget* owner = &parent;
    QObject::connect(dialog, &QFileDialog::fileSelected, owner,
                     [owner, bytes = std::move(bytes), saved = std::move(saved)](const QString& path) {
                         const QString error = write(path, bytes);
                         if (!error.isEmpty()) {
                             reportFailure(*owner, path, error);
                         } else if (saved) {
                             saved(path);
                         }
                     });
    SheetPresenter::open(*dialog);
    return dialog;
}

} // namespace korvane::FileExporter
