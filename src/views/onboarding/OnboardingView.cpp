/*
 * Runs the first-run sheet as a small state machine: Back and the primary button change m_step,
 * and showStep() then rebuilds the step's widget, refreshes the footer and decides whether
 * suggestions must load. The load is a coroutine that fetches charts on a worker, fills
 * m_suggestions and hands the same apps to the list model. Picks travel the other way, from the
 * model's toggled signal into m_selected and back to the model, so the view owns the selection.
 * finish() turns the picks into one store write, records that onboarding is done and dismisses the
 * sheet.
 */
#include "views/onboarding/OnboardingView.h"

#include "app/AppDefaults.h"
#include "app/AppState.h"
#include "app/Handoff.h"
#include "app/SharedClients.h"
#include "app/ShownText.h"
#include "app/StoreWorker.h"
#include "app/WatchlistActions.h"
#include "components/AppStyle.h"
#include "components/Contrast.h"
#include "components/DefaultButton.h"
#include "components/Divider.h"
#include "components/MenuItemText.h"
#include "components/Theme.h"
#include "models/WatchedApp.h"
#include "platform/ModelContext.h"
#include "platform/SettingsKeys.h"
#include "services/ITunesError.h"
#include "views/onboarding/SuggestionListModel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QThreadPool>
#include <QVBoxLayout>

namespace korvane {

namespace {

/// The step indicator: one dot per step, the current one in a shade of the accent colour.
class StepDots : public QWidget
{
public:
    explicit StepDots(const OnboardingView& view, QWidget* parent)
        : QWidget(parent)
        , m_view(view)
    {
        // Dots are 6 wide and start every 11 pixels, so five of them take 5 * 11 - 5 = 50: the
        // last runs from 44 to 50 with no gap after it.
        setFixedSize(OnboardingView::kStepCount * 11 - 5, 12);
        setAccessibleName(tr("Step"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The other steps' dots stand out of the sheet as a control's edge does; the current one stands
        // apart from them by its lightness too, not by its hue alone.
        const QColor idle = Theme::controlEdge(palette());
        const QColor current =
            Theme::apartFrom(palette().color(QPalette::Highlight), idle, palette().color(QPalette::Window));
        for (int i = 0; i < OnboardingView::kStepCount; ++i) {
            painter.setBrush(i == static_cast<int>(m_view.step()) ? current : idle);
            painter.drawEllipse(QRectF(i * 11, 3, 6, 6));
        }
    }

private:
    const OnboardingView& m_view;
};

// The picks as the user would name the change: Watch “Alpha”, “Beta”, and “Gamma”.
QString watchDescription(const std::vector<ITunesApp>& apps)
{
    QStringList names;
    for (const ITunesApp& app : apps) {
        names << QStringLiteral("\u201C%1\u201D").arg(ShownText::lineFrom(app.trackName));
    }
    return OnboardingView::tr("Watch %1").arg(QLocale(QLocale::English).createSeparatedList(names));
}

} // namespace

OnboardingView::OnboardingView(const PageContext& context, std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_dismiss(std::move(dismiss))
    , m_suggestionModel(new SuggestionListModel(context.images, this))
    , m_content(new QVBoxLayout)
    , m_dots(new StepDots(*this, this))
    , m_back(new QPushButton(tr("Back"), this))
    , m_primary(new QPushButton(this))
{
    setObjectName(QStringLiteral("onboardingSheet"));
    setWindowTitle(tr("Welcome to Korvane"));
    setFixedSize(560, 520);
    m_back->setObjectName(QStringLiteral("backButton"));
    m_primary->setObjectName(QStringLiteral("primaryButton"));
    makeDefaultButton(*m_primary);
    AppStyle::makeProminent(*m_primary);

    QFrame* divider = makeDivider(this);
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(16, 16, 16, 16);
    // Back and Continue stand as far apart as a dialog's buttons; the sheet's column has no spacing
    // for the footer to inherit.
    footer->setSpacing(style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing));
    footer->addWidget(m_dots, 0, Qt::AlignVCenter);
    footer->addStretch();
    footer->addWidget(m_back);
    footer->addWidget(m_primary);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_content->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_content, 1);
    layout->addWidget(divider);
    layout->addLayout(footer);

    connect(m_back, &QPushButton::clicked, this, &OnboardingView::goBack);
    connect(m_primary, &QPushButton::clicked, this, &OnboardingView::advance);
    // The model reports only an id, so the app is looked up here, and its present membership in
    // m_selected decides between picking and unpicking. An id no longer among the suggestions is
    // ignored.
    connect(m_suggestionModel, &SuggestionListModel::toggled, this, [this](std::int64_t trackId) {
        const auto found = std::find_if(m_suggestions.begin(), m_suggestions.end(),
                                        [trackId](const ITunesApp& app) { return app.trackId == trackId; });
        if (found != m_suggestions.end()) {
            toggleSelection(m_selected.count(trackId) > 0, *found);
        }
    });
    showStep();
}

OnboardingView::~OnboardingView()
{
    // A load under way holds a copy of this token, so its worker call can learn that the sheet is
    // going.
    m_stepCancel.cancel();
}

void OnboardingView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_primary->setFocus();
}

void OnboardingView::setStep(Step step)
{
    if (step == m_step) {
        return;
    }
    m_step = step;
    showStep();
    emit stepChanged();
}

void OnboardingView::showStep()
{
    // Deletion waits for the event loop, so the old step is also taken out of the layout to leave
    // its space to the new one.
    if (m_stepView != nullptr) {
        m_stepView->deleteLater();
        m_content->removeWidget(m_stepView);
    }
    switch (m_step) {
    case Step::welcome:
        m_stepView = welcomeStep();
        break;
    case Step::store:
        m_stepView = storeStep();
        break;
    case Step::library:
        m_stepView = libraryStep();
        break;
    case Step::watch:
        m_stepView = watchStep();
        break;
    case Step::notifications:
        m_stepView = notificationsStep();
        break;
    }
    m_content->addWidget(m_stepView);
    refreshFooter();
    // Comes after the new step is in place: a load runs at once up to its first co_await and may
    // emit suggestionsChanged on the way.
    startSuggestionsTask();
    m_primary->setFocus();
}

void OnboardingView::refreshFooter()
{
    m_back->setVisible(m_step != Step::welcome);
    // A button reads an ampersand as the mark of a shortcut letter, and the finish title can hold
    // one, so the title goes through menuItemText first.
    m_primary->setText(menuItemText(m_step == Step::notifications ? finishButtonTitle() : tr("Continue")));
    m_dots->update();
    m_dots->setAccessibleDescription(tr("Step %1 of %2").arg(static_cast<int>(m_step) + 1).arg(kStepCount));
}

void OnboardingView::goBack()
{
    if (m_step != Step::welcome) {
        setStep(static_cast<Step>(static_cast<int>(m_step) - 1));
    }
}

void OnboardingView::advance()
{
    if (m_step == Step::notifications) {
        finish();
        return;
    }
    setStep(static_cast<Step>(static_cast<int>(m_step) + 1));
}

QString OnboardingView::finishButtonTitle() const
{
    if (m_selected.empty()) {
        return tr("Finish");
    }
    return tr("Watch %1 & Finish").arg(m_selected.size());
}

void OnboardingView::finish()
{
    std::vector<ITunesApp> picked;
    for (const ITunesApp& app : m_suggestions) {
        if (m_selected.count(app.trackId) > 0) {
            picked.push_back(app);
        }
    }
    if (!picked.empty()) {
        // The storefront the suggestions were loaded for, which the app's current settings need
        // not match.
        const Platform platform = m_suggestionsStorefront.platform;
        const std::string country = m_suggestionsStorefront.country;
        // One change: every pick is stored, or none is and the window says why.
        QString description = watchDescription(picked);
        // The description is built before this call because the capture moves picked away, and C++
        // leaves open which argument is evaluated first.
        m_context.storeWorker.write(std::move(description),
                                    [picked = std::move(picked), platform, country](ModelContext& context) {
                                        for (const ITunesApp& app : picked) {
                                            WatchlistActions::add(context, app, platform, country);
                                        }
                                    });
    }
    m_context.appState.defaults().setBoolean(SettingsKeys::hasOnboarded.key, true,
                                             AppDefaults::Refused::appliesUntilQuit);
    m_dismiss();
}

// wasSelected is the state before the change, so true unpicks. The model gets the whole set again,
// and the footer its new count, as in "Watch 3 & Finish".
void OnboardingView::toggleSelection(bool wasSelected, const ITunesApp& app)
{
    if (wasSelected) {
        m_selected.erase(app.trackId);
    } else {
        m_selected.insert(app.trackId);
    }
    m_suggestionModel->setSelected(m_selected);
    refreshFooter();
}

std::vector<ITunesApp> OnboardingView::pickSuggestions(ChartType chart, const std::vector<ITunesApp>& apps)
{
    std::vector<ITunesApp> picked;
    std::set<std::int64_t> shown;
    for (const ITunesApp& app : apps) {
        if (picked.size() == kMaxSuggestions) {
            break;
        }
        // A chart may list an app twice; its tile shows once.
        const bool priced = chart != ChartType::topPaid || (app.price && *app.price != 0);
        // The insert comes second, so an app skipped for its price is not marked as shown. A paid
        // chart with id 1 at 4.99, id 2 at 0, id 3 without a price and id 1 again gives just id 1.
        if (priced && shown.insert(app.trackId).second) {
            picked.push_back(app);
        }
    }
    return picked;
}

void OnboardingView::setLoading(bool loading)
{
    if (m_isLoading != loading) {
        m_isLoading = loading;
        emit suggestionsChanged();
    }
}

void OnboardingView::startSuggestionsTask()
{
    // A change of step ends the load that belonged to the step before.
    m_stepCancel.cancel();
    // The running load keeps its copy of the cancelled token; the next one needs a fresh token, or
    // it would count as cancelled from the start.
    m_stepCancel = CancelToken();
    if (m_step != Step::watch) {
        return;
    }
    // Suggestions of a storefront or platform chosen before a step back are not offered under another.
    const RecordStorefront chosen{m_context.appState.country(), m_context.appState.platform()};
    // The picks are ids of these suggestions, so both are dropped together. Suggestions that still
    // fit the storefront are kept with their picks, and no second load starts.
    if (!m_suggestions.empty() && m_suggestionsStorefront != chosen) {
        m_suggestions.clear();
        m_selected.clear();
        m_suggestionModel->setSelected(m_selected);
        m_suggestionModel->setApps(m_suggestions);
        emit suggestionsChanged();
    }
    if (m_suggestions.empty()) {
        loadSuggestions();
    }
}

QCoro::Task<> OnboardingView::loadSuggestions()
{
    // Copied because a step change replaces m_stepCancel while this coroutine waits. Platform and
    // country are copied too, so both charts and the stored storefront belong to the same choice.
    const CancelToken cancel = m_stepCancel;
    const Platform platform = m_context.appState.platform();
    const std::string country = m_context.appState.country();
    const ChartsService& charts = m_context.clients.charts;
    DataStore& store = *m_context.clients.dataStore;
    // Say load 1 is running when the user goes back and returns, which starts load 2. When load 1
    // resumes, 1 != 2 and the loading state stays on for load 2. Had the user not returned, load 1
    // would still switch it off.
    const int generation = ++m_loadGeneration;
    // Only the newest load speaks for the loading state.
    const auto finishLoading = [this, generation] {
        if (generation == m_loadGeneration) {
            setLoading(false);
        }
    };
    m_suggestionsFailure.reset();
    setLoading(true);
    std::optional<QString> failure;
    const auto available = availableChartTypes(platform);
    // The paid chart comes first; unless the load is cancelled, the first chart that answers with
    // apps ends it and no further one is asked.
    for (const ChartType chart : {ChartType::topPaid, ChartType::topFree}) {
        if (std::find(available.begin(), available.end(), chart) == available.end()) {
            continue;
        }
        // Named, not temporaries of the co_await: GCC 12 would destroy those twice.
        auto fetch = [&charts, chart, platform, country, cancel]() -> std::vector<ITunesApp> {
            try {
                return charts.topChart(chart, platform, country, std::nullopt, cancel);
            } catch (const ITunesError& error) {
                // A chart the store does not publish answers with no apps; it is no failure.
                if (error.kind() == ITunesError::Kind::emptyFeed) {
                    return {};
                }
                throw;
            }
        };
        auto request = attemptOnWorker(this, m_context.pool, fetch);
        const auto answer = co_await request;
        // Checked before the answer is put to use: the sheet may have moved to another step or
        // storefront while the chart was fetched.
        if (cancel.isCancelled()) {
            continue;
        }
        if (!answer.value && !answer.cancelled) {
            failure = QString::fromStdString(answer.error);
        }
        if (!answer.value || answer.value->empty()) {
            continue;
        }
        m_suggestions = pickSuggestions(chart, *answer.value);
        // Set together with the apps, since finish() and startSuggestionsTask() read the two as a
        // pair.
        m_suggestionsStorefront = {country, platform};
        m_suggestionModel->setApps(m_suggestions);
        emit suggestionsChanged();
        // Takes a copy of the apps, as m_suggestions may be replaced or cleared while the worker
        // writes.
        auto record = [&store, apps = m_suggestions, country] {
            store.recordApps(apps, country);
        };
        // The suggestions show whether or not their records could be kept.
        auto recording = attemptOnWorker(this, m_context.pool, record);
        if (const auto recorded = co_await recording; !recorded.succeeded()) {
            qWarning("Korvane: the suggested apps could not be recorded: %s", recorded.error.c_str());
        }
        finishLoading();
        co_return;
    }
    // A chart that could not be read is why nothing is suggested; one that answered without apps is not.
    if (generation == m_loadGeneration && !cancel.isCancelled()) {
        m_suggestionsFailure = failure;
    }
    finishLoading();
}

} // namespace korvane
