#include "components/PartialExportPrompt.h"

#include "components/SheetPresenter.h"

#include <QMessageBox>
#include <QPushButton>

namespace korvane::PartialExportPrompt {

QMessageBox* open(QWidget& parent, const Texts& texts, const QObject* context, std::function<void()> accepted)
{
    auto* prompt = new QMessageBox(QMessageBox::Warning, texts.title, texts.text, QMessageBox::NoButton, &parent);
    prompt->setObjectName(QStringLiteral("partialExportPrompt"));
    // The failures' words may quote the store.
    prompt->setTextFormat(Qt::PlainText);
    prompt->setInformativeText(texts.informative);
    QPushButton* exportAnyway = prompt->addButton(texts.accept, QMessageBox::AcceptRole);
    exportAnyway->setObjectName(QStringLiteral("exportPartial"));
    prompt->addButton(QMessageBox::Cancel);
    prompt->setDefaultButton(QMessageBox::Cancel);
    prompt->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(prompt, &QMessageBox::buttonClicked, context,
                     [exportAnyway, accepted = std::move(accepted)](QAbstractButton* clicked) {
                         if (clicked == exportAnyway) {
                             accepted();
                         }
                     });
    SheetPresenter::open(*prompt);
    return prompt;
}

} // namespace korvane::PartialExportPrompt
