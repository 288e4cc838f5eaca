#include "views/watchlist/AlertSettingsSheet.h"

#include "components/DefaultButton.h"
#include "components/Divider.h"
#include "components/Theme.h"
#include "components/TypedPrice.h"
#include "models/UserLocale.h"
#include "views/watchlist/WatchedAppHeader.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace korvane {

AlertSettingsSheet::AlertSettingsSheet(WatchedApp app, Write write, ImageLoader& images, QWidget* parent)
    : QDialog(parent)
    , m_app(std::move(app))
    , m_stored(m_app)
    , m_write(std::move(write))
{
    setObjectName(QStringLiteral("alertSettingsSheet"));
    setWindowTitle(tr("Configure Alerts"));
    setFixedWidth(400);

    QHBoxLayout* header =
        watchedAppHeader(m_app, 38, tr("Currently %1").arg(QString::fromStdString(m_app.currentPriceText())), images);

    auto* form = new QVBoxLayout;
    form->setContentsMargins(16, 12, 16, 12);
    const auto addRule = [this, form](const QString& title, bool WatchedApp::*rule) {
        auto* box = new QCheckBox(title);
        box->setChecked(m_app.*rule);
        connect(box, &QCheckBox::toggled, this, [this, rule](bool on) { setRule(rule, on); });
        form->addWidget(box);
        m_rules.emplace_back(box, rule);
    };
    addRule(tr("Notify on any price drop"), &WatchedApp::alertOnAnyDrop);
    addRule(tr("Notify when it becomes free"), &WatchedApp::alertOnFree);
    addRule(tr("Notify on new version"), &WatchedApp::alertOnNewVersion);
    addRule(tr("Notify when an in-app purchase changes price"), &WatchedApp::alertOnPurchasePrices);
    m_useTarget = new QCheckBox(tr("Notify below a target price"));
    m_useTarget->setObjectName(QStringLiteral("useTarget"));
    m_useTarget->setChecked(m_app.targetPrice.has_value());
    form->addWidget(m_useTarget);
    m_shownTarget = targetText(m_app.targetPrice);
    m_target = new QLineEdit(m_shownTarget);
    m_target->setObjectName(QStringLiteral("targetPrice"));
    m_target->setPlaceholderText(targetText(9.99));
    m_target->setAccessibleName(tr("Target price"));
    m_target->setFont(Theme::fixedFont(m_target->font().pointSizeF()));
    auto* targetRow = new QFormLayout;
    // The column above sets no spacing of its own: the label keeps the room the move sheet's keeps.
    targetRow->setHorizontalSpacing(8);
    targetRow->addRow(tr("Target price"), m_target);
    form->addLayout(targetRow);
    m_target->setVisible(m_useTarget->isChecked());
    targetRow->labelForField(m_target)->setVisible(m_useTarget->isChecked());
    m_targetError = new QLabel;
    m_targetError->setObjectName(QStringLiteral("targetPriceError"));
    m_targetError->setTextFormat(Qt::PlainText);
    m_targetError->setWordWrap(true);
    QPalette orange = m_targetError->palette();
    orange.setColor(QPalette::WindowText, Theme::orange(palette()));
    m_targetError->setPalette(orange);
    m_targetError->hide();
    form->addWidget(m_targetError);
    m_gone = new QLabel;
    m_gone->setObjectName(QStringLiteral("alertSettingsGone"));
    m_gone->setTextFormat(Qt::PlainText);
    m_gone->setWordWrap(true);
    m_gone->setPalette(orange);
    m_gone->hide();
    form->addWidget(m_gone);
    connect(m_target, &QLineEdit::textEdited, m_targetError, &QWidget::hide);
    connect(m_useTarget, &QCheckBox::toggled, this, [this, targetRow](bool on) {
        m_target->setVisible(on);
        targetRow->labelForField(m_target)->setVisible(on);
        m_targetError->hide();
    });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("Done"));
    makeDefaultButton(*buttons->button(QDialogButtonBox::Ok));
    buttons->setContentsMargins(16, 16, 16, 16);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addWidget(makeDivider(this));
    layout->addLayout(form);
    layout->addWidget(makeDivider(this));
    layout->addWidget(buttons);
}

QString AlertSettingsSheet::targetText(std::optional<double> target)
{
    using namespace icu::number;
    if (!target) {
        return QString();
    }
    return QString::fromStdString(UserLocale::formattedNumber(
        "fraction2to6-ungrouped",
        NumberFormatter::with().precision(Precision::minMaxFraction(2, 6)).grouping(UNUM_GROUPING_OFF), *target));
}

void AlertSettingsSheet::showGone(const QString& why)
{
    m_goneShown = true;
    // The change that found the entry gone was not saved: the sheet shows what was stored, not that.
    for (const auto& [box, rule] : m_rules) {
        m_app.*rule = m_stored.*rule;
        const QSignalBlocker quiet(box);
        box->setChecked(m_stored.*rule);
        box->setEnabled(false);
    }
    m_app.targetPrice = m_stored.targetPrice;
    m_useTarget->setChecked(m_stored.targetPrice.has_value());
    m_target->setText(m_shownTarget);
    m_useTarget->setEnabled(false);
    m_target->setEnabled(false);
    m_targetError->hide();
    m_gone->setText(why);
    m_gone->show();
}

void AlertSettingsSheet::setRule(bool WatchedApp::*rule, bool on)
{
    if (m_goneShown) {
        return;
    }
    m_app.*rule = on;
    m_write([rule, on](WatchedApp& stored) { stored.*rule = on; });
}

void AlertSettingsSheet::showStored(const WatchedApp& stored)
{
    for (const auto& [box, rule] : m_rules) {
        m_stored.*rule = stored.*rule;
        m_app.*rule = stored.*rule;
        const QSignalBlocker quiet(box);
        box->setChecked(stored.*rule);
    }
}

void AlertSettingsSheet::done(int result)
{
    // Closing by Escape or the window's button leaves the target as it was; the switches are saved.
    // An entry that is gone takes no target.
    if (result == QDialog::Accepted && !m_goneShown && !targetLeftAsShown()) {
        const std::optional<std::optional<double>> target = typedTarget();
        if (!target) {
            const std::string currency = m_app.currency.value_or(std::string());
            m_targetError->setText(TypedPrice::refusal(m_target->text(),
                                                       TypedPrice::reading(m_target->text(), currency, m_app.country),
                                                       currency, m_app.country));
            m_targetError->show();
            m_target->setFocus(Qt::OtherFocusReason);
            m_target->selectAll();
            return;
        }
        m_app.targetPrice = *target;
        m_write([target = *target](WatchedApp& stored) { stored.targetPrice = target; });
    }
    QDialog::done(result);
}

bool AlertSettingsSheet::targetLeftAsShown() const
{
    // The field shows the stored target rounded, so reading it back could change the target.
    return m_useTarget->isChecked() == m_app.targetPrice.has_value() &&
           (!m_useTarget->isChecked() || m_target->text() == m_shownTarget);
}

std::optional<std::optional<double>> AlertSettingsSheet::typedTarget() const
{
    if (!m_useTarget->isChecked() || m_target->text().trimmed().isEmpty()) {
        return std::optional<std::optional<double>>(std::in_place, std::nullopt);
    }
    const std::optional<double> price =
        TypedPrice::read(m_target->text(), m_app.currency.value_or(std::string()), m_app.country);
    if (!price) {
        return std::nullopt;
    }
    return std::optional<std::optional<double>>(std::in_place, price);
}

} // namespace korvane
