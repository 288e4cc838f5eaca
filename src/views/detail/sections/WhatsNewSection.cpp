/*
 * Fills a card with an app's release notes, version and release age, all read from the shared
 * AppDetailState. Three things lead to refresh: the state's changed signal, a new clock and the
 * card coming on screen. Since refresh works everything out afresh, it can run at any time once
 * the constructor has made the labels.
 */
#include "views/detail/sections/WhatsNewSection.h"

#include "app/ShownText.h"
#include "components/ExpandableText.h"
#include "components/Formatters.h"
#include "views/detail/AppDetailState.h"
#include "views/detail/DetailText.h"

#include <QHBoxLayout>

namespace korvane {

namespace {

constexpr int kNoteLines = 6;

} // namespace

WhatsNewSection::WhatsNewSection(AppDetailState& state, QWidget* parent)
    : SectionCard(parent)
    , m_state(state)
{
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(DetailText::headline(tr("What's New"), this), 0, Qt::AlignBaseline);
    header->addStretch(1);
    m_version = DetailText::label(QString(), Theme::TextStyle::caption, DetailText::Tone::secondary, this);
    m_version->setObjectName(QStringLiteral("whatsNewVersion"));
    m_date = DetailText::label(QString(), Theme::TextStyle::caption, DetailText::Tone::tertiary, this);
    m_date->setObjectName(QStringLiteral("whatsNewDate"));
    header->addWidget(m_version, 0, Qt::AlignBaseline);
    header->addWidget(m_date, 0, Qt::AlignBaseline);
    m_notes = new ExpandableText(QString(), kNoteLines, this);
    m_notes->setObjectName(QStringLiteral("whatsNewNotes"));
    layout()->addItem(header);
    layout()->addWidget(m_notes);
    connect(&state, &AppDetailState::changed, this, &WhatsNewSection::refresh);
    refresh();
}

void WhatsNewSection::setClock(std::function<Date()> now)
{
    // The clock must hold a callable: refresh calls it without a check when there is a release
    // date.
    m_now = std::move(now);
    refresh();
}

void WhatsNewSection::showEvent(QShowEvent* event)
{
    SectionCard::showEvent(event);
    refresh();
}

void WhatsNewSection::refresh()
{
    const ITunesApp& app = m_state.app();
    // Notes that are missing and notes that are empty both hide the card, and the labels then keep
    // their old text unseen.
    const bool shown = app.releaseNotes && !app.releaseNotes->empty();
    setVisible(shown);
    if (!shown) {
        return;
    }
    m_version->setVisible(app.version.has_value());
    if (app.version) {
        m_version->setText(tr("Version %1").arg(ShownText::from(*app.version)));
    }
    m_date->setVisible(app.currentVersionReleaseDate.has_value());
    if (app.currentVersionReleaseDate) {
        m_date->setText(Formatters::namedRelativeTime(*app.currentVersionReleaseDate, m_now()));
    }
    const QString notes = ShownText::from(*app.releaseNotes);
    // Refresh also runs when merely the clock has moved on, so unchanged notes are not set again.
    if (notes != m_notes->text()) {
        m_notes->setText(notes);
    }
}

} // namespace korvane
