#include "components/CountryPicker.h"

#include "app/AppState.h"
#include "models/Storefront.h"

#include <QActionGroup>
#include <QMenu>
#include <QStringBuilder>
#include <QStyle>

namespace korvane {

CountryPicker::CountryPicker(AppState& appState, QWidget* parent)
    : QToolButton(parent)
    , m_appState(appState)
    , m_options(new QActionGroup(this))
{
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setToolTip(tr("App Store country"));
    setFocusPolicy(Qt::StrongFocus);
    auto* menu = new QMenu(this);
    menu->setTitle(tr("Storefront"));
    m_options->setExclusive(true);
    for (const Storefront& storefront : Storefront::all()) {
        QAction* action = menu->addAction(optionText(storefront));
        action->setCheckable(true);
        action->setData(QString::fromStdString(storefront.code));
        m_options->addAction(action);
    }
    setMenu(menu);
    // The menu opens on the storefront in use, not on the first of the list, for the keys and for
    // what a screen reader reads first.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { menu->setActiveAction(m_options->checkedAction()); });
    connect(m_options, &QActionGroup::triggered, this,
            [this](QAction* action) { m_appState.setCountry(action->data().toString().toStdString()); });
    connect(&m_appState, &AppState::countryChanged, this, &CountryPicker::showState);
    showState();
}

QSize CountryPicker::sizeHint() const
{
    // The style draws the menu arrow in the corner, over the centred name: room for the arrow on
    // each side keeps the name clear of it.
    QSize size = QToolButton::sizeHint();
    size.rwidth() += style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, this);
    return size;
}

const Storefront& CountryPicker::currentStorefront(const std::string& code)
{
    const auto& all = Storefront::all();
    for (const Storefront& storefront : all) {
        if (storefront.code == code) {
            return storefront;
        }
    }
    return all.front();
}

QString CountryPicker::optionText(const Storefront& storefront)
{
    return QString::fromStdString(storefront.flag) % QLatin1Char(' ') % QString::fromStdString(storefront.name);
}

void CountryPicker::showState()
{
    const Storefront& current = currentStorefront(m_appState.country());
    setText(optionText(current));
    setAccessibleName(tr("Storefront: %1").arg(QString::fromStdString(current.name)));
    const QString code = QString::fromStdString(m_appState.country());
    // A code the table does not hold marks no row.
    bool marked = false;
    for (QAction* action : m_options->actions()) {
        const bool chosen = action->data().toString() == code;
        action->setChecked(chosen);
        marked = marked || chosen;
    }
    if (!marked && m_options->checkedAction()) {
        m_options->checkedAction()->setChecked(false);
    }
}

} // namespace korvane
