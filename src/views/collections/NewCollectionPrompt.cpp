/*
 * Opens and closes one name dialog to match the app waiting in the application state. The state's
 * change signal drives follow, which opens, relabels or closes the dialog. The dialog's own
 * closing empties the waiting app again, so the two stay in step from either side. Create reads
 * the app and its storefront from the state while the dialog is still up.
 */
#include "views/collections/NewCollectionPrompt.h"

#include "app/AppState.h"
#include "app/CollectionsLibrary.h"
#include "app/ShownText.h"
#include "components/SheetPresenter.h"
#include "models/UnicodeText.h"
#include "views/collections/CollectionNameDialog.h"

namespace korvane {

NewCollectionPrompt::NewCollectionPrompt(AppState& appState, CollectionsLibrary& collections, QWidget& host)
    : QObject(&host)
    , m_appState(appState)
    , m_collections(collections)
    , m_host(host)
{
    connect(&m_appState, &AppState::collectionPromptAppChanged, this, &NewCollectionPrompt::follow);
    // An app may already be waiting before the connection exists, and no signal would tell of it.
    follow();
}

NewCollectionPrompt::~NewCollectionPrompt()
{
    // The host is the dialog's parent, so it would outlive this object; after an earlier close the
    // pointer is null and nothing is deleted.
    delete m_dialog;
}

void NewCollectionPrompt::follow()
{
    const auto& waiting = m_appState.collectionPromptApp();
    if (!waiting) {
        if (m_dialog) {
            m_dialog->close();
        }
        return;
    }
    if (!m_dialog) {
        m_dialog = new CollectionNameDialog(&m_host);
        m_dialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_dialog, &CollectionNameDialog::createRequested, this, &NewCollectionPrompt::create);
        // However the prompt closes, nothing waits any more.
        connect(m_dialog, &QDialog::finished, this, [this] { m_appState.setCollectionPromptApp(std::nullopt); });
        SheetPresenter::open(*m_dialog);
    }
    // Runs for an open dialog too, so a second waiting app replaces the first one's name in place.
    m_dialog->setMessage(tr("\u201C%1\u201D will be added to it.").arg(ShownText::lineFrom(waiting->trackName)));
}

void NewCollectionPrompt::create(const QString& name)
{
    const auto& waiting = m_appState.collectionPromptApp();
    const std::string trimmed(UnicodeText::trimmed(name.toStdString()));
    if (waiting && !trimmed.empty()) {
        // Filed where the app was answered, whatever the window shows by now.
        const RecordStorefront& answered = m_appState.collectionPromptStorefront();
        m_collections.create(trimmed, FirstEntry{*waiting, answered.platform, answered.country});
    }
}

} // namespace korvane
