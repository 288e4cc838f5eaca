/*
 * Builds the dialog that asks for a search's name, and holds the two steps that turn the answer
 * into a stored record. The dialog itself stores nothing: its buttons only accept or reject it.
 * record() combines the typed name with the search and may yield nothing, so its result has to be
 * checked before it goes to save(), which hands the write to the store's worker.
 */
#include "views/search/SaveSearchPrompt.h"

#include "app/ShownText.h"
#include "app/StoreWorker.h"
#include "components/DefaultButton.h"
#include "components/PromptFrame.h"
#include "models/SavedSearch.h"
#include "platform/ModelContext.h"
#include "views/search/SearchDelay.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvane {

SaveSearchPrompt::SaveSearchPrompt(const QString& proposedName, QWidget* parent)
    : QDialog(parent)
    , m_name(new QLineEdit(proposedName, this))
{
    setObjectName(QStringLiteral("saveSearchPrompt"));
    setWindowTitle(tr("Save Search"));
    QLabel* title = PromptFrame::title(tr("Save Search"), this);
    QLabel* message = PromptFrame::message(tr("Saves the query, filters, sort, platform and storefront."), this);
    m_name->setPlaceholderText(tr("Name"));
    m_name->setAccessibleName(tr("Name"));
    auto* buttons = new QDialogButtonBox(this);
    auto* save = buttons->addButton(tr("Save"), QDialogButtonBox::AcceptRole);
    save->setObjectName(QStringLiteral("saveButton"));
    makeDefaultButton(*save);
    buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("cancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    QVBoxLayout* layout = PromptFrame::column(*this);
    layout->addWidget(title);
    layout->addWidget(message);
    layout->addWidget(m_name);
    PromptFrame::addButtons(*layout, buttons);
    // With the proposed name selected, the first key typed replaces it.
    m_name->selectAll();
}

std::optional<SavedSearch> SaveSearchPrompt::record(const QString& name, const SavedSearchRequest& search)
{
    const std::string query = searchTerm(search.query);
    if (query.empty()) {
        return std::nullopt;
    }
    // A name of blanks alone trims to nothing: with the query "chess" the record is then titled
    // "chess" too, so no record made here has an empty title.
    std::string title = name.trimmed().toStdString();
    if (title.empty()) {
        title = query;
    }
    return SavedSearch(title, query, search.platform, search.storefront, search.sort, search.filters);
}

void SaveSearchPrompt::save(StoreWorker& worker, SavedSearch record)
{
    // The description is made first because the next statement moves the record, name included,
    // into the lambda.
    const QString description = tr("Save the search \u201C%1\u201D").arg(ShownText::lineFrom(record.name));
    worker.write(description, [record = std::move(record)](ModelContext& context) mutable { context.insert(record); });
}

} // namespace korvane
