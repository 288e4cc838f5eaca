#include "components/PartialExportPrompt.h"

#include "components/AlertBox.h"
#include "components/SheetPresenter.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace korvane::PartialExportPrompt {

namespace {

// A hyphen between letters holds its word together ("In-App Purchases" never breaks after "In-").
QString keepingHyphenatedWords(QString text)
{
    for (qsizetype i = 1; i + 1 < text.size(); ++i) {
        if (text[i] == u'-' && text[i - 1].isLetter() && text[i + 1].isLetter()) {
            text[i] = QChar(0x2011);
        }
    }
    return text;
}

} // namespace

QMessageBox* open(QWidget& parent, const Texts& texts, const QObject* context, std::function<void()> accepted)
{
    // The question heads the prompt itself, as the title bar of a sheet may not be shown; under it
    // what could not be loaded and what the file will hold.
    auto* prompt = AlertBox::make(QMessageBox::Warning, texts.title, texts.title, QMessageBox::NoButton, &parent);
    prompt->setObjectName(QStringLiteral("partialExportPrompt"));
    // The failures' words may quote the store.
    AlertBox::setInformativeText(*prompt,
                                 keepingHyphenatedWords(texts.text + QStringLiteral("\n\n") + texts.informative));
    if (auto* heading = prompt->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
    }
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
