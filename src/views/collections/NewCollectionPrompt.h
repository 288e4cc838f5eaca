#pragma once

#include "views/collections/CollectionNameDialog.h"

#include <QObject>
#include <QPointer>

class QWidget;

namespace korvane {

class AppState;
class CollectionsLibrary;

/// The prompt that opens over the main window whenever an app waits in the application state's
/// collection prompt: "Create" makes a collection of the trimmed name with the app as its first
/// entry, under the current platform and storefront; any way of closing clears the waiting app.
/// Main thread.
class NewCollectionPrompt : public QObject
{
    Q_OBJECT

public:
    NewCollectionPrompt(AppState& appState, CollectionsLibrary& collections, QWidget& host);
    ~NewCollectionPrompt() override;

    /// The open prompt, else null.
    CollectionNameDialog* dialog() const { return m_dialog; }

private:
    void follow();
    void create(const QString& name);

    AppState& m_appState;
    CollectionsLibrary& m_collections;
    QWidget& m_host;
    QPointer<CollectionNameDialog> m_dialog;
};

} // namespace korvane
