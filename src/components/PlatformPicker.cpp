/*
 * Builds a row of exclusive tool buttons, one for each entry of kAllPlatforms. Over an application
 * state, a choice goes out through platformChosen to AppState::setPlatform, and platformChanged
 * comes back through showState() to the buttons. With a platform of its own the picker has no
 * state to follow: m_appState stays null and showState() is not connected.
 */
#include "components/PlatformPicker.h"

#include "app/AppState.h"
#include "components/IconTable.h"
#include "components/SegmentChoice.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QToolButton>

namespace korvane {

PlatformPicker::PlatformPicker(AppState& appState, QWidget* parent)
    : QWidget(parent)
    , m_appState(&appState)
    , m_group(new QButtonGroup(this))
{
    build();
    connect(this, &PlatformPicker::platformChosen, &appState, &AppState::setPlatform);
    connect(&appState, &AppState::platformChanged, this, &PlatformPicker::showState);
    // The signal tells only of later changes, so the present platform is read once here.
    showState();
}

PlatformPicker::PlatformPicker(Platform platform, QWidget* parent)
    : QWidget(parent)
    , m_group(new QButtonGroup(this))
{
    build();
    setPlatform(platform);
}

void PlatformPicker::setPlatform(Platform platform)
{
    SegmentChoice::show(*m_group, static_cast<int>(platform));
}

void PlatformPicker::build()
{
    setAccessibleName(tr("Platform"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (Platform platform : kAllPlatforms) {
        auto* button = new QToolButton(this);
        button->setCheckable(true);
        button->setText(optionText(platform));
        button->setIcon(IconTable::icon(optionSymbol(platform).toStdString()));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setAutoRaise(false);
        button->setFocusPolicy(Qt::StrongFocus);
        // The enum value is the button's id: button() and setPlatform() look it up by the same
        // cast, and the lambda below casts it back.
        m_group->addButton(button, static_cast<int>(platform));
        layout->addWidget(button);
    }
    m_group->setExclusive(true);
    SegmentChoice::onChosen(*m_group, this, [this](int id) { emit platformChosen(static_cast<Platform>(id)); });
}

QToolButton* PlatformPicker::button(Platform platform) const
{
    // Null when no button has this platform's id.
    return qobject_cast<QToolButton*>(m_group->button(static_cast<int>(platform)));
}

QString PlatformPicker::optionText(Platform platform)
{
    switch (platform) {
    case Platform::mac:
        return tr("Mac");
    case Platform::iphone:
        return tr("iPhone");
    case Platform::ipad:
        return tr("iPad");
    }
    // Reached only by a value outside the enumerators; with no default label the compiler can warn
    // of a platform left out.
    return {};
}

QString PlatformPicker::optionSymbol(Platform platform)
{
    switch (platform) {
    case Platform::mac:
        return QStringLiteral("macbook");
    case Platform::iphone:
        return QStringLiteral("iphone");
    case Platform::ipad:
        return QStringLiteral("ipad");
    }
    return {};
}

void PlatformPicker::showState()
{
    setPlatform(m_appState->platform());
}

} // namespace korvane
