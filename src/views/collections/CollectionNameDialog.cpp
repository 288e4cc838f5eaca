/*
 * Asks for a collection's name and passes the raw text on through createRequested(), leaving
 * trimming and blank names to the receiver. A message can be set or cleared at any time through
 * setMessage().
 */
#include "views/collections/CollectionNameDialog.h"

#include "components/DefaultButton.h"
#include "components/PromptFrame.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvane {

CollectionNameDialog::CollectionNameDialog(QWidget* parent)
    : QDialog(parent)
    , m_message(PromptFrame::message({}, nullptr))
    , m_name(new QLineEdit)
{
    setObjectName(QStringLiteral("newCollectionPrompt"));
    setWindowTitle(tr("New Collection"));
    setWindowModality(Qt::WindowModal);

    auto* title = PromptFrame::title(tr("New Collection"), this);
    // Hidden explicitly, so showing the dialog doesn't bring up the empty label; setMessage()
    // shows it once there is text.
    m_message->hide();
    m_name->setObjectName(QStringLiteral("collectionName"));
    m_name->setPlaceholderText(tr("Name"));
    m_name->setAccessibleName(tr("Name"));

    auto* buttons = new QDialogButtonBox;
    m_create = buttons->addButton(tr("Create"), QDialogButtonBox::AcceptRole);
    m_cancel = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    makeDefaultButton(*m_create);
    connect(m_create, &QPushButton::clicked, this, [this] {
        // The signal goes out before accept(), while the dialog is still open: closing may delete
        // it when the opener has set WA_DeleteOnClose. A blank name closes the prompt too.
        emit createRequested(m_name->text());
        accept();
    });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    QVBoxLayout* layout = PromptFrame::column(*this);
    layout->addWidget(title);
    layout->addWidget(m_message);
    layout->addWidget(m_name);
    PromptFrame::addButtons(*layout, buttons);
}

void CollectionNameDialog::setMessage(const QString& message)
{
    m_message->setText(message);
    m_message->setVisible(!message.isEmpty());
}

} // namespace korvane
