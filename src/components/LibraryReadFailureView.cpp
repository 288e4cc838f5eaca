#include "components/LibraryReadFailureView.h"

#include "app/LiveQuery.h"
#include "components/StoreFailureNote.h"

#include <QVBoxLayout>

namespace korvane {

LibraryReadFailureView::LibraryReadFailureView(LiveQueryBase& query, QString text, QWidget* parent)
    : QWidget(parent)
    , m_query(query)
    , m_text(std::move(text))
    , m_note(new StoreFailureNote(this))
{
    setObjectName(QStringLiteral("libraryReadFailure"));
    m_note->setRetryable(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 8);
    column->addWidget(m_note);
    column->addStretch(1);
    connect(m_note, &StoreFailureNote::retryRequested, &m_query, &LiveQueryBase::refresh);
    connect(&m_query, &LiveQueryBase::changed, this, &LibraryReadFailureView::follow);
    follow();
}

void LibraryReadFailureView::follow()
{
    if (m_query.failed()) {
        m_note->showFailure(m_text.arg(QString::fromStdString(m_query.lastError())));
    } else {
        m_note->clearFailure();
    }
}

} // namespace korvane
