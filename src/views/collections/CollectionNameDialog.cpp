#include "views/collections/CollectionNameDialog.h"

#include "components/Theme.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvane {

CollectionNameDialog::CollectionNameDialog(QWidget* parent)
    : QDialog(parent)
    , m_message(new QLabel)
    , m_name(new QLineEdit)
{
    setObjectName(QStringLiteral("newCollectionPrompt"));
    setWindowTitle(tr("New Collection"));
    setWindowModality(Qt::WindowModal);
    setMinimumWidth(320);

    auto* title = new QLabel(tr("New Collection"));
    title->setFont(Theme::font(Theme::TextStyle::body, QFont::DemiBold));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setFont(Theme::font(Theme::TextStyle::callout));
    m_message->hide();
    m_name->setObjectName(QStringLiteral("collectionName"));
    m_name->setPlaceholderText(tr("Name"));
    m_name->setAccessibleName(tr("Name"));

    auto* buttons = new QDialogButtonBox;
    m_create = buttons->addButton(tr("Create"), QDialogButtonBox::AcceptRole);
    m_cancel = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    m_create->setDefault(true);
    connect(m_create, &QPushButton::clicked, this, [this] {
        emit createRequested(m_name->text());
        accept();
    });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(10);
    layout->addWidget(title);
    layout->addWidget(m_message);
    layout->addWidget(m_name);
    layout->addSpacing(4);
    layout->addWidget(buttons);
}

void CollectionNameDialog::setMessage(const QString& message)
{
    m_message->setText(message);
    m_message->setVisible(!message.isEmpty());
}

} // namespace korvane
