#pragma once

#include "components/StoreFailureNote.h"
#include "views/detail/AppDetailState.h"

namespace korvane {

/// The line a section of the detail page shows while the store could not be asked for what it
/// draws: what is missing, the failure's own words and Try Again, which asks the store anew.
class SectionFailureNote : public StoreFailureNote
{
    Q_OBJECT

public:
    /// `what` opens the text: "Couldn't load the version history."
    SectionFailureNote(AppDetailState& state, DetailTask task, QString what, QWidget* parent = nullptr);

    /// Shows the task's failure, or hides while it has none; true when shown.
    bool follow();

    /// What opens the text, for a section whose missing part depends on what it holds.
    void setWhat(QString what);

    /// "What could not be done. The failure's words."
    static QString failureText(const QString& what, const QString& reason);

private:
    AppDetailState& m_state;
    DetailTask m_task;
    QString m_what;
};

} // namespace korvane
