#include "views/watchlist/MoveStorefrontSheet.h"

#include "app/Handoff.h"
#include "app/LibraryRead.h"
#include "app/PendingChange.h"
#include "app/Services.h"
#include "app/SharedClients.h"
#include "app/ShownText.h"
#include "app/StoreWorker.h"
#include "app/UnsavedReason.h"
#include "app/WatchlistActions.h"
#include "components/AlertBox.h"
#include "components/AppStyle.h"
#include "components/CountryPicker.h"
#include "components/DefaultButton.h"
#include "components/RecordListLayout.h"
#include "components/SecondaryTextLevel.h"
#include "components/SheetPresenter.h"
#include "components/Theme.h"
#include "components/TintedSymbol.h"
#include "platform/ModelContext.h"
#include "services/WatchlistMove.h"
#include "views/settings/StorePickers.h"
#include "views/watchlist/WatchedAppHeader.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QThreadPool>
#include <QVBoxLayout>
#include <optional>
#include <string>
#include <utility>

namespace korvane {

namespace {

QString nameOf(const std::string& code)
{
    return QString::fromStdString(MoveStorefrontSheet::storefrontOf(code).name);
}

// Whether the app is watched in the storefront, or why that could not be read.
LibraryRead<bool> isWatchedIn(ModelContext& store, std::int64_t trackId, const std::string& country)
{
    return readLibrary([&] { return WatchlistActions::isWatched(store, trackId, country).has_value(); });
}

QLabel* sheetCaption(const QString& text)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(Theme::font(Theme::TextStyle::caption));
    return label;
}

} // namespace

MoveStorefrontSheet::MoveStorefrontSheet(WatchedApp app, const PageContext& context, QWidget* parent)
    : QDialog(parent)
    , m_app(std::move(app))
    , m_context(context)
{
    setObjectName(QStringLiteral("moveStorefrontSheet"));
    setWindowTitle(tr("Move to Storefront"));
    setFixedWidth(440);

    const Storefront& current = storefrontOf(m_app.country);
    QHBoxLayout* header =
        watchedAppHeader(m_app, 40,
                         tr("Currently tracked on %1 %2 · %3")
                             .arg(QString::fromStdString(current.flag), QString::fromStdString(current.name),
                                  QString::fromStdString(m_app.currentPriceText())),
                         m_context.images);

    m_picker = new QComboBox;
    m_picker->setObjectName(QStringLiteral("storefrontPicker"));
    StorePickers::fillStorefronts(*m_picker, QStringLiteral("  "));
    auto* pickerRow = new QFormLayout;
    pickerRow->addRow(tr("Move to"), m_picker);

    m_explanation = sheetCaption(QString());
    m_explanation->setObjectName(QStringLiteral("moveExplanation"));
    SecondaryTextLevel::apply(*m_explanation);

    m_error = new QWidget;
    auto* symbol = new QLabel;
    symbol->setObjectName(QStringLiteral("moveErrorSymbol"));
    symbol->setPixmap(tintedSymbol(QStringLiteral("exclamationmark.triangle.fill"), Theme::orange(palette()), 12,
                                   devicePixelRatioF()));
    m_errorText = sheetCaption(QString());
    m_errorText->setObjectName(QStringLiteral("moveError"));
    QPalette orange = m_errorText->palette();
    orange.setColor(QPalette::WindowText, Theme::orange(palette()));
    m_errorText->setPalette(orange);
    auto* errorRow = new QHBoxLayout(m_error);
    errorRow->setContentsMargins(0, 0, 0, 0);
    errorRow->addWidget(symbol, 0, Qt::AlignTop);
    errorRow->addWidget(m_errorText, 1);
    m_error->hide();

    auto* form = new QVBoxLayout;
    form->setContentsMargins(16, 12, 16, 12);
    form->setSpacing(8);
    form->addLayout(pickerRow);
    form->addWidget(m_explanation);
    form->addWidget(m_error);

    m_progress = new QProgressBar;
    m_progress->setRange(0, 0);
    m_progress->setMaximumWidth(60);
    m_progress->setTextVisible(false);
    m_progress->setAccessibleName(tr("Moving"));
    m_progress->hide();
    // The box sets the buttons apart and in the desktop's order; Move starts the move rather than
    // accepting at once.
    auto* buttons = new QDialogButtonBox;
    m_move = buttons->addButton(tr("Move"), QDialogButtonBox::AcceptRole);
    m_move->setObjectName(QStringLiteral("moveButton"));
    makeDefaultButton(*m_move);
    AppStyle::makeProminent(*m_move);
    connect(m_move, &QPushButton::clicked, this, [this] { move(); });
    buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(16, 16, 16, 16);
    footer->addWidget(m_progress);
    footer->addWidget(buttons, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addWidget(RecordListLayout::divider(this));
    layout->addLayout(form);
    // Height the sheet has beyond what its lines need goes below the form: the header keeps its
    // place when the sheet takes its height again for an error line.
    layout->addStretch(1);
    layout->addWidget(RecordListLayout::divider(this));
    layout->addLayout(footer);

    // The picker opens on the entry's own storefront, so Move starts disabled.
    setTarget(m_app.country);
    connect(m_picker, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
    refresh();
}

const Storefront& MoveStorefrontSheet::storefrontOf(const std::string& code)
{
    return CountryPicker::currentStorefront(code);
}

std::string MoveStorefrontSheet::target() const
{
    // Nothing chosen (the entry's storefront is not in the table) means staying where it is.
    if (m_picker->currentIndex() < 0) {
        return m_app.country;
    }
    return m_picker->currentData().toString().toStdString();
}

void MoveStorefrontSheet::setTarget(const std::string& code)
{
    // A code the table does not hold leaves the picker with nothing chosen.
    m_picker->setCurrentIndex(m_picker->findData(QString::fromStdString(code)));
    refresh();
}

QString MoveStorefrontSheet::errorMessage() const
{
    return m_error->isHidden() ? QString() : m_errorText->text();
}

QString MoveStorefrontSheet::explanation() const
{
    return m_explanation->text();
}

void MoveStorefrontSheet::refresh()
{
    QString explanation = tr("The price will be re-read from the %1 store, and future alerts will use that "
                             "store's pricing. Price history already recorded stays with %2 — the two aren't "
                             "comparable.")
                              .arg(nameOf(target()), nameOf(m_app.country));
    // The move clears a target price that the new store would read in another currency.
    if (m_app.targetPrice) {
        explanation += u' ' + tr("The target price (below %1) is cleared if that store sells in another currency; "
                                 "set a new one in Configure Alerts.")
                                  .arg(QString::fromStdString(m_app.formatPrice(*m_app.targetPrice)));
    }
    m_explanation->setText(explanation);
    // A refused move may be tried again: a lookup that failed once may answer the next time.
    m_move->setEnabled(!m_isMoving && target() != m_app.country);
}

void MoveStorefrontSheet::setDeleteWhenClosed()
{
    m_deleteWhenClosed = true;
    connect(this, &QDialog::finished, this, [this] {
        if (!m_isMoving) {
            deleteLater();
        }
    });
}

void MoveStorefrontSheet::endMove()
{
    setMoving(false);
    if (m_deleteWhenClosed && !isVisible()) {
        deleteLater();
    }
}

void MoveStorefrontSheet::setMoving(bool moving)
{
    m_isMoving = moving;
    m_progress->setVisible(moving);
    refresh();
}

void MoveStorefrontSheet::setError(const QString& message)
{
    m_errorText->setText(message);
    m_error->setVisible(!message.isEmpty());
}

QString MoveStorefrontSheet::moveDescription(const std::string& target) const
{
    return tr("Move \u201C%1\u201D to the %2 store").arg(ShownText::lineFrom(m_app.name), nameOf(target));
}

void MoveStorefrontSheet::tellUnsaved(const QString& reason, const std::string& target)
{
    const QString appName = ShownText::lineFrom(m_app.name);
    if (isVisible()) {
        setError(
            tr("%1 couldn't be moved to the %2 store: %3.").arg(appName, nameOf(target), UnsavedReason::text(reason)));
        return;
    }
    // Closed while the move ran: the window tells it, as it tells any change not saved.
    m_context.storeWorker.tellInWindow(moveDescription(target), reason);
}

QCoro::Task<MoveStorefrontSheet::MoveResult> MoveStorefrontSheet::moveEntry(PageContext context, WatchedApp app,
                                                                            std::string target, QString description)
{
    // From here until its write is on the worker's queue, Quit waits for the move too. The hand-offs
    // come back to the worker, which outlives the sheet: a window that closes does not stop the move.
    const PendingChange pending(context.storeWorker, description);
    QObject* owner = &context.storeWorker;
    const QString appName = ShownText::lineFrom(app.name);
    const QString duplicate = tr("%1 is already on your watchlist for %2.").arg(appName, nameOf(target));
    const std::int64_t trackId = app.trackId;
    MoveResult result;

    // Named, not temporaries of the co_await: GCC 12 would destroy those twice.
    auto check = [trackId, target](ModelContext& store) {
        return isWatchedIn(store, trackId, target);
    };
    auto checking = context.storeWorker.reader().handOff(owner, check);
    // A check that could not read leaves the answer to the write, which checks again in its unit.
    if (const LibraryRead<bool> watched = co_await checking; watched.value.value_or(false)) {
        result = {MoveResult::Ending::refused, duplicate, {}};
        pending.notDone(duplicate);
        co_return result;
    }

    ITunesClient& itunes = context.clients.itunes;
    auto lookup = [&itunes, trackId, target, cancel = context.services.cancelToken()] {
        return itunes.lookup({trackId}, target, cancel);
    };
    auto looking = attemptOnWorker(owner, context.pool, lookup);
    const auto found = co_await looking;
    // Only the store's answer without the app means it is not sold there; a lookup that failed says why.
    if (!found.value) {
        const QString reason = found.cancelled ? tr("the lookup was stopped.") : QString::fromStdString(found.error);
        const QString failed = tr("%1 couldn't be looked up on the %2 store: %3").arg(appName, nameOf(target), reason);
        result = {MoveResult::Ending::refused, failed, {}};
        pending.notDone(failed);
        co_return result;
    }
    if (found.value->empty()) {
        const QString unavailable = tr("%1 isn't available on the %2 store.").arg(appName, nameOf(target));
        result = {MoveResult::Ending::refused, unavailable, {}};
        pending.notDone(unavailable);
        co_return result;
    }

    const ITunesApp answered = found.value->front();
    // Checked again where it is written: an entry added there meanwhile must not be doubled, and
    // what others changed in the entry while the sheet was open stays.
    auto write = [worker = &context.storeWorker, description, id = app.id, answered,
                  target](ModelContext& store) -> std::pair<WatchlistMove::Outcome, QString> {
        WatchlistMove::Outcome outcome = WatchlistMove::Outcome::failed;
        const std::optional<std::string> failure =
            worker->commitTellingWhy(store, description, [&](ModelContext& writer) {
                outcome = WatchlistMove::move(writer, id, answered, target);
            });
        if (failure) {
            return {WatchlistMove::Outcome::failed, QString::fromStdString(*failure)};
        }
        return {outcome, QString()};
    };
    auto writing = context.storeWorker.handOff(owner, write);
    const auto [outcome, failure] = co_await writing;
    switch (outcome) {
    case WatchlistMove::Outcome::failed:
        result = {MoveResult::Ending::notSaved, failure, {}};
        co_return result;
    case WatchlistMove::Outcome::gone:
        result = {MoveResult::Ending::gone, tr("%1 is no longer on your watchlist.").arg(appName), {}};
        co_return result;
    case WatchlistMove::Outcome::duplicate:
        result = {MoveResult::Ending::refused, duplicate, {}};
        pending.notDone(duplicate);
        co_return result;
    case WatchlistMove::Outcome::moved:
        break;
    }
    DataStore& dataStore = *context.clients.dataStore;
    auto record = [&dataStore, answered, target] {
        dataStore.recordApps({answered}, target);
    };
    // The move is saved: the app's record in the new storefront only spares a later lookup.
    auto recording = attemptOnWorker(owner, context.pool, record);
    if (const auto recorded = co_await recording; !recorded.succeeded()) {
        qWarning("Korvane: the moved app could not be recorded: %s", recorded.error.c_str());
    }
    result.ending = MoveResult::Ending::moved;
    result.moved = std::move(app);
    result.moved.moveTo(answered, target);
    co_return result;
}

QCoro::Task<> MoveStorefrontSheet::move()
{
    const std::string target = this->target();
    if (m_isMoving || target == m_app.country) {
        co_return;
    }
    setMoving(true);
    setError(QString());
    const QPointer<MoveStorefrontSheet> self(this);
    StoreWorker& worker = m_context.storeWorker;
    const QString description = moveDescription(target);
    auto moving = moveEntry(m_context, m_app, target, description);
    const MoveResult result = co_await std::move(moving);
    if (!self) {
        // The sheet went with its window while the move ran: the window tells a move not saved.
        if (result.ending == MoveResult::Ending::notSaved) {
            worker.tellInWindow(description, result.why);
        }
        co_return;
    }
    switch (result.ending) {
    case MoveResult::Ending::refused:
        setError(result.why);
        break;
    case MoveResult::Ending::notSaved:
        tellUnsaved(result.why, target);
        break;
    case MoveResult::Ending::gone: {
        // Nothing is left to move: the sheet closes and the window says why.
        auto* gone =
            AlertBox::make(QMessageBox::Warning, tr("Move to Storefront"), result.why, QMessageBox::Ok, parentWidget());
        gone->setObjectName(QStringLiteral("moveEntryGone"));
        gone->setAttribute(Qt::WA_DeleteOnClose);
        endMove();
        reject();
        SheetPresenter::open(*gone);
        co_return;
    }
    case MoveResult::Ending::moved:
        m_app = result.moved;
        emit moved(m_app);
        accept();
        break;
    }
    endMove();
}

} // namespace korvane
