#pragma once

#include "app/PageContext.h"
#include "models/ChartType.h"
#include "models/ITunesApp.h"
#include "models/RecordStorefront.h"
#include "platform/CancelToken.h"

#include <QCoroTask>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <vector>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace korvane {

class SuggestionListModel;

/// The first-run sheet: five steps that choose the store, offer the Applications-folder scan,
/// suggest paid apps to watch and ask for notifications. Finishing watches the picked apps and
/// records that onboarding is done. Its state lives as long as the sheet. Main thread.
class OnboardingView : public QWidget
{
    Q_OBJECT

public:
    enum class Step
    {
        welcome,
        store,
        library,
        watch,
        notifications,
    };
    static constexpr int kStepCount = 5;
    /// At most this many suggestions are shown.
    static constexpr std::size_t kMaxSuggestions = 8;

    /// `dismiss` closes the sheet.
    OnboardingView(const PageContext& context, std::function<void()> dismiss, QWidget* parent = nullptr);
    ~OnboardingView() override;

    Step step() const { return m_step; }

    const std::vector<ITunesApp>& suggestions() const { return m_suggestions; }

    const std::set<std::int64_t>& selected() const { return m_selected; }

    bool isLoading() const { return m_isLoading; }

    /// Why the last load found no suggestions when a chart could not be read; nothing when the charts
    /// answered, empty or not.
    const std::optional<QString>& suggestionsFailure() const { return m_suggestionsFailure; }

    void goBack();
    /// The next step, or finish() on the last one.
    void advance();
    /// "Finish", or "Watch 3 & Finish" with three apps picked.
    QString finishButtonTitle() const;
    /// Watches each picked suggestion not yet watched in the current storefront (on the store's
    /// worker), sets "hasOnboarded" and closes the sheet.
    void finish();

    void toggleSelection(bool wasSelected, const ITunesApp& app);

    /// The suggestions a chart gives: of the paid chart only apps with a price, each app once, at most
    /// eight, in the chart's order.
    static std::vector<ITunesApp> pickSuggestions(ChartType chart, const std::vector<ITunesApp>& apps);

    /// Fills the suggestions from the top paid chart, else the top free one; records what it shows.
    QCoro::Task<> loadSuggestions();

    QPushButton& primaryButton() { return *m_primary; }

    QPushButton& backButton() { return *m_back; }

    QWidget* stepView() const { return m_stepView; }

signals:
    void stepChanged();
    void suggestionsChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setStep(Step step);
    void showStep();
    void refreshFooter();
    void setLoading(bool loading);
    void startSuggestionsTask();

    QWidget* welcomeStep();
    QWidget* storeStep();
    QWidget* libraryStep();
    QWidget* watchStep();
    QWidget* notificationsStep();
    QWidget* featureRow(std::string_view symbol, const QString& title, const QString& detail, QWidget* parent);
    QWidget* stepHeader(const QString& title, const QString& subtitle, QWidget* parent);

    PageContext m_context;
    std::function<void()> m_dismiss;
    Step m_step = Step::welcome;
    std::vector<ITunesApp> m_suggestions;
    /// Where the suggestions were answered: the picks are watched there.
    RecordStorefront m_suggestionsStorefront;
    std::optional<QString> m_suggestionsFailure;
    std::set<std::int64_t> m_selected;
    bool m_isLoading = false;
    int m_loadGeneration = 0;
    CancelToken m_stepCancel;
    SuggestionListModel* m_suggestionModel;
    QVBoxLayout* m_content;
    QWidget* m_stepView = nullptr;
    QWidget* m_dots;
    QPushButton* m_back;
    QPushButton* m_primary;
};

} // namespace korvane
