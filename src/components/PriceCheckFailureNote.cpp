/*
 * Keeps a failure note in step with the price monitor: both of the monitor's signals lead to
 * follow(), which reads the error and the running state afresh, so their order does not matter.
 */
#include "components/PriceCheckFailureNote.h"

#include "app/WatchlistMonitor.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace korvane {

PriceCheckFailureNote::PriceCheckFailureNote(WatchlistMonitor& monitor, bool retryable, QWidget* parent)
    : StoreFailureNote(parent)
    , m_monitor(monitor)
{
    setObjectName(QStringLiteral("priceCheckFailure"));
    setRetryable(retryable);
    connect(this, &StoreFailureNote::retryRequested, this, [this] { m_monitor.refresh(); });
    connect(&m_monitor, &WatchlistMonitor::lastErrorChanged, this, &PriceCheckFailureNote::follow);
    connect(&m_monitor, &WatchlistMonitor::isRefreshingChanged, this, &PriceCheckFailureNote::follow);
    // A failure from before this note was made sends it no signal, so it is read here.
    follow();
}

void PriceCheckFailureNote::follow()
{
    retryButton().setEnabled(!m_monitor.isRefreshing());
    if (const auto& failure = m_monitor.lastError()) {
        showFailure(QString::fromStdString(*failure));
    } else {
        clearFailure();
    }
}

QWidget* PriceCheckFailureNote::above(QWidget* content, WatchlistMonitor& monitor)
{
    // Made without a parent: the caller takes ownership, and adding `content` to the column
    // reparents it to the body.
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* note = new PriceCheckFailureNote(monitor, true, body);
    note->setContentsMargins(16, 0, 16, 8);
    note->setKeyboardHeir(*content);
    column->addWidget(note);
    column->addWidget(content, 1);
    return body;
}

} // namespace korvane
