#pragma once

#include "models/Date.h"
#include "views/detail/sections/DetailSections.h"

#include <functional>

class QLabel;

namespace korvane {

class AppDetailState;
class ExpandableText;

/// The release notes of the app's current version under "What's New", with the version and how long
/// ago it came out. Draws nothing while the app has no release notes.
class WhatsNewSection : public SectionCard
{
    Q_OBJECT

public:
    explicit WhatsNewSection(AppDetailState& state, QWidget* parent = nullptr);

    /// The moment the release date is measured from; the current time unless a test sets another.
    void setClock(std::function<Date()> now);

    QLabel* versionLabel() const { return m_version; }

    QLabel* dateLabel() const { return m_date; }

    ExpandableText* notes() const { return m_notes; }

protected:
    /// The release date is worded anew each time the section comes on screen.
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    AppDetailState& m_state;
    std::function<Date()> m_now = Date::now;
    QLabel* m_version;
    QLabel* m_date;
    ExpandableText* m_notes;
};

} // namespace korvane
