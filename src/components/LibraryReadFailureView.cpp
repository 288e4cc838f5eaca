/*
 * Keeps a failure note in step with a live query: the note's retry refreshes the query, and each
 * change of the query shows or clears the failure.
 */
#include "components/LibraryReadFailureView.h"

#include "app/LiveQuery.h"
#include "components/StoreFailureNote.h"

#include <QVBoxLayout>

namespace korvane {

LibraryReadFailureView::LibraryReadFailureView(LiveQueryBase& query, QString text, QWidget* parent)
    : QWidget(parent)
    , m_note(new StoreFailureNote(this))
{
    setObjectName(QStringLiteral("libraryReadFailure"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 8);
    column->addWidget(m_note);
    column->addStretch(1);
    follow(*m_note, query, text);
}

void LibraryReadFailureView::follow(StoreFailureNote& note, LiveQueryBase& query, const QString& text)
{
    note.setRetryable(true);
    QObject::connect(&note, &StoreFailureNote::retryRequested, &query, &LiveQueryBase::refresh);
    const auto show = [&note, &query, text] {
        if (query.failed()) {
            note.showFailure(query.failureText(text));
        } else {
            note.clearFailure();
        }
    };
    // With the query as sender and the note as context, the connection ends when either goes, so
    // the captured references cannot dangle.
    QObject::connect(&query, &LiveQueryBase::changed, &note, show);
    // Shows a failure that came before the connection.
    show();
}

} // namespace korvane
