/*
 * Keeps a heading with its story count, a strip of story cards and a failure note in step with the
 * page state. The constructor builds the widgets once; from then on each change signal runs
 * follow(), where the note's answer decides whether count and strip are visible before both are
 * refilled from the state.
 */
#include "views/detail/sections/FeaturedStoriesSection.h"

#include "components/Theme.h"
#include "views/detail/AppDetailState.h"
#include "views/detail/sections/FeaturedInSection.h"
#include "views/detail/sections/SectionFailureNote.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace korvane {

FeaturedStoriesSection::FeaturedStoriesSection(AppDetailState& state, ImageLoader& loader, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_count(new QLabel(this))
    , m_stories(new FeaturedInSection(loader, this))
    , m_failure(new SectionFailureNote(state, DetailTask::stories, tr("Couldn't load the stories."), this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(6);
    auto* title = new QLabel(tr("Featured by Apple"), this);
    title->setFont(Theme::font(Theme::TextStyle::body, QFont::DemiBold));
    m_count->setObjectName(QStringLiteral("featuredCount"));
    m_count->setFont(Theme::font(Theme::TextStyle::caption));
    QPalette tertiary = m_count->palette();
    tertiary.setColor(QPalette::WindowText, Theme::tertiary(palette()));
    m_count->setPalette(tertiary);
    heading->addWidget(title, 0, Qt::AlignBaseline);
    heading->addWidget(m_count, 0, Qt::AlignBaseline);
    heading->addStretch(1);
    column->addLayout(heading);
    column->addWidget(m_failure);
    column->addWidget(m_stories);
    connect(&m_state, &AppDetailState::changed, this, &FeaturedStoriesSection::follow);
    // The signal tells of later changes, so this first call is what shows the state as it already
    // stands.
    follow();
}

QString FeaturedStoriesSection::countText(qsizetype count)
{
    // Just 1 takes the singular, so an empty list reads "0 stories".
    return (count == 1 ? tr("%1 story") : tr("%1 stories")).arg(count);
}

void FeaturedStoriesSection::follow()
{
    const bool failed = m_failure->follow();
    m_count->setVisible(!failed);
    m_stories->setVisible(!failed);
    // Count and strip are refilled even while hidden, so neither holds old stories when the
    // failure goes away.
    m_count->setText(countText(std::ssize(m_state.editorialStories())));
    m_stories->setStories(m_state.editorialStories());
}

} // namespace korvane
