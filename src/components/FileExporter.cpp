#include "components/FileExporter.h"

#include "components/AlertBox.h"
#include "components/SaveFileDialog.h"
#include "components/SheetPresenter.h"
#include "platform/WholeFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace korvane::FileExporter {

namespace {

QString exporterText(const char* source)
{
    return QCoreApplication::translate("FileExporter", source);
}

} // namespace

void reportFailure(QWidget* parent, const QString& path, const QString& reason)
{
    auto* alert = AlertBox::make(QMessageBox::Warning, exporterText("Export Failed"),
                                 exporterText("\u201C%1\u201D could not be saved.").arg(QFileInfo(path).fileName()),
                                 QMessageBox::Ok, parent);
    alert->setObjectName(QStringLiteral("exportFailedAlert"));
    AlertBox::setInformativeText(*alert, reason);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    SheetPresenter::open(*alert);
}

QString write(const QString& path, QByteArrayView bytes)
{
    try {
        WholeFile::write(QFile::encodeName(path).toStdString(),
                         std::string_view(bytes.data(), static_cast<std::size_t>(bytes.size())));
    } catch (const FileWriteError& error) {
        return QString::fromLocal8Bit(error.what());
    }
    return {};
}

bool writeOrReport(QWidget* parent, const QString& path, QByteArrayView bytes)
{
    const QString error = write(path, bytes);
    if (!error.isEmpty()) {
        reportFailure(parent, path, error);
    }
    return error.isEmpty();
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
                         if (writeOrReport(owner, path, bytes) && saved) {
                             saved(path);
                         }
                     });
    SheetPresenter::open(*dialog);
    return dialog;
}

} // namespace korvane::FileExporter
