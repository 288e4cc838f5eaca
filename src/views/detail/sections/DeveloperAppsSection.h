#pragma once

#include <QWidget>
#include <optional>

class QLabel;
class QPushButton;

namespace korvane {

class AppDetailState;
class MoreByDeveloperSection;
class SectionFailureNote;
struct DeveloperRef;
struct PageContext;

/// The detail page's strip of the developer's other apps under "More by" and the developer's name,
/// with "See All" to the developer's page when the app names its developer and the developer's id;
/// the reason in place of the strip when the developer's apps could not be looked up.
class DeveloperAppsSection : public QWidget
{
    Q_OBJECT

public:
    DeveloperAppsSection(AppDetailState& state, const PageContext& context, QWidget* parent = nullptr);

    /// "More by " and the developer's name, or "More by This Developer".
    static QString title(const AppDetailState& state);
    /// The developer page "See All" opens; nothing when the app lacks the developer's id or name.
    static std::optional<DeveloperRef> seeAllTarget(const AppDetailState& state);

    QLabel* titleLabel() const { return m_title; }

    QPushButton* seeAllButton() const { return m_seeAll; }

    MoreByDeveloperSection& strip() const { return *m_strip; }

    SectionFailureNote& failureNote() const { return *m_failure; }

private:
    void showState();

    AppDetailState& m_state;
    const PageContext& m_context;
    QLabel* m_title;
    QPushButton* m_seeAll;
    MoreByDeveloperSection* m_strip;
    SectionFailureNote* m_failure;
};

} // namespace korvane
