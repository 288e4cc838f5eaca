#include "components/SheetPresenter.h"

#include "components/SheetFit.h"
#include "components/SheetScrim.h"
#include "components/WindowPlacement.h"

#include <QDialog>
#include <QFileDialog>
#include <QVBoxLayout>

namespace korvane {

namespace {

void dimParentWindow(QDialog& sheet)
{
    WindowPlacement::stepFromLeastSize(sheet);
    sheet.setWindowModality(Qt::WindowModal);
    if (sheet.parentWidget() != nullptr) {
        new SheetScrim(sheet);
    }
}

} // namespace

SheetPresenter::SheetPresenter(ContentFactory makeContent, QWidget& host)
    : QObject(&host)
    , m_makeContent(std::move(makeContent))
    , m_host(host)
{}

SheetPresenter::~SheetPresenter()
{
    if (m_dialog) {
        m_dialog->disconnect(this);
        delete m_dialog;
    }
}

void SheetPresenter::present()
{
    if (m_dialog) {
        return;
    }
    auto* dialog = new QDialog(m_host.window());
    dialog->setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget* content = m_makeContent([dialog] { dialog->accept(); });
    layout->addWidget(content);
    dialog->setWindowTitle(content->windowTitle());
    dialog->setObjectName(content->objectName() + QStringLiteral("Dialog"));
    m_dialog = dialog;
    connect(dialog, &QDialog::finished, this, [this, dialog] {
        dialog->deleteLater();
        if (m_dialog == dialog) {
            m_dialog = nullptr;
            emit dismissed();
        }
    });
    open(*dialog);
}

void SheetPresenter::open(QDialog& sheet)
{
    dimParentWindow(sheet);
    SheetFit::follow(sheet);
    sheet.open();
}

int SheetPresenter::exec(QDialog& sheet)
{
    dimParentWindow(sheet);
    return sheet.exec();
}

std::optional<QString> SheetPresenter::chooseIn(QFileDialog* dialog)
{
    const QPointer<QFileDialog> asked(dialog);
    const int result = exec(*dialog);
    if (!asked) {
        return std::nullopt;
    }
    const QStringList chosen = asked->selectedFiles();
    delete asked;
    if (result != QDialog::Accepted || chosen.isEmpty()) {
        return std::nullopt;
    }
    return chosen.constFirst();
}

void SheetPresenter::dismiss()
{
    if (m_dialog) {
        m_dialog->reject();
    }
}

} // namespace korvane
