/*
 * Lays out the controls of the filter popover and keeps them in step with criteria that live
 * outside the form. User actions run through edit: read the criteria from the binding, change
 * them, write them back, refresh the controls. What the criteria can't hold, such as the choice of
 * a Custom entry and the text typed so far, is kept in m_state, and both together decide what
 * refresh and updateRows show. refresh sets the controls with their signals blocked, so showing a
 * value doesn't count as an edit.
 */
#include "components/FilterForm.h"

#include "components/KeyboardPlace.h"
#include "components/SegmentChoice.h"
#include "components/Theme.h"
#include "components/ViewTints.h"
#include "models/FilterCriteria.h"
#include "models/UserLocale.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane {

using namespace Qt::StringLiterals;

namespace {

constexpr int kPadding = 16;
constexpr int kFieldMinimumWidth = 80;
constexpr int kNoteWidth = 240;

// The base needs a size in points, since Qt reports -1 for a font sized in pixels. A 12-point base
// and 0.85 give 10.2 points.
QFont scaledFont(const QFont& base, double factor)
{
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * factor);
    return font;
}

QFont calloutFont(const QFont& base)
{
    return scaledFont(base, 0.95);
}

QFont captionFont(const QFont& base)
{
    return scaledFont(base, 0.85);
}

void setTextColor(QLabel* label, const QColor& color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

/// Selects the entry whose data equals the value, or none when no entry carries it.
void selectData(QComboBox* box, const QVariant& value)
{
    // findData gives -1 for a missing value, and index -1 leaves the box blank, so an unlisted
    // value is not shown as some other entry.
    box->setCurrentIndex(box->findData(value));
}

// With a fixed width the wrapped text can only grow downwards, which keeps a long note from
// widening the whole form.
QLabel* noteLabel(const QString& text, QWidget* parent)
{
    auto* note = new QLabel(text, parent);
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    note->setFixedWidth(kNoteWidth);
    note->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    note->setFont(captionFont(note->font()));
    setTextColor(note, ViewTints::secondaryText(note->palette()));
    return note;
}

QLineEdit* typedField(const QString& placeholder, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setPlaceholderText(placeholder);
    field->setMinimumWidth(kFieldMinimumWidth);
    field->setFont(calloutFont(field->font()));
    return field;
}

QString countPresetText(std::int64_t count)
{
    using namespace icu::number;
    return QString::fromStdString(
               UserLocale::formattedNumber("compact-short", NumberFormatter::with().notation(Notation::compactShort()),
                                           static_cast<double>(count))) +
           u'+';
}

QString plainNumber(double value)
{
    return QString::fromStdString(UserLocale::numberText(value, 2));
}

} // namespace

// The order is fixed: the pickers and connections need the widgets made by buildRows, and refresh
// comes last to show the criteria and hide the rows they don't call for. The platform goes into
// m_state and isn't taken again later.
FilterForm::FilterForm(ValueBinding<AppFilters> filters, QStringList availableGenres, Platform platform,
                       QWidget* parent)
    : QWidget(parent)
    , m_filters(std::move(filters))
    , m_genres(std::move(availableGenres))
    , m_state(platform)
{
    buildRows();
    fillPickers();
    connectControls();
    connectTypedFields();
    refresh();
}

// Button ids count up from 0 in the order of the titles, and the handlers read meaning from them:
// a price id is an index into kAllPriceFilters and must equal the enum value that refresh looks
// up, and id 0 of the release mode is Before. Titles must not be reordered on their own.
void FilterForm::addSegments(QButtonGroup* group, const QStringList& titles, QWidget* holder)
{
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    int id = 0;
    for (const QString& title : titles) {
        auto* segment = new QToolButton(holder);
        segment->setText(title);
        segment->setCheckable(true);
        segment->setFocusPolicy(Qt::StrongFocus);
        segment->setToolButtonStyle(Qt::ToolButtonTextOnly);
        group->addButton(segment, id++);
        row->addWidget(segment);
    }
    group->setExclusive(true);
    holder->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Puts a field and the words around it into one widget, so updateRows can show or hide them as one
// form row. The field, the trail and the optional leading widget are moved from the form to the
// row, which owns them from then on. field and trail must not be null; an empty lead gets no
// label.
QWidget* FilterForm::typedRow(const QString& lead, QLineEdit* field, QLabel* trail, QWidget* before)
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    if (before) {
        before->setParent(row);
        layout->addWidget(before);
    }
    if (!lead.isEmpty()) {
        auto* leadLabel = new QLabel(lead, row);
        leadLabel->setFont(calloutFont(leadLabel->font()));
        setTextColor(leadLabel, ViewTints::secondaryText(leadLabel->palette()));
        layout->addWidget(leadLabel);
    }
    field->setParent(row);
    layout->addWidget(field);
    trail->setParent(row);
    trail->setFont(calloutFont(trail->font()));
    setTextColor(trail, ViewTints::tertiaryText(trail->palette()));
    layout->addWidget(trail);
    layout->addStretch(1);
    return row;
}

void FilterForm::buildRows()
{
    m_form = new QFormLayout(this);
    m_form->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    // The form takes the size its layout asks for and is resized whenever rows appear or go.
    m_form->setSizeConstraint(QLayout::SetFixedSize);
    m_form->setLabelAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    buildPriceRows();
    buildRatingRows();
    buildDateRows();
    buildSystemRows();
    buildLibraryRows();
}

// Free or paid, and the most an app may cost.
void FilterForm::buildPriceRows()
{
    auto* priceHolder = new QWidget(this);
    m_price = new QButtonGroup(this);
    addSegments(m_price, {tr("Any Price"), tr("Free"), tr("Paid")}, priceHolder);
    priceHolder->setObjectName(u"price"_s);
    m_form->addRow(tr("Price"), priceHolder);

    m_maxPrice = new QComboBox(this);
    m_maxPrice->setObjectName(u"maxPrice"_s);
    m_form->addRow(tr("Max price"), m_maxPrice);
    m_customPrice = typedField(tr("e.g. 14.99"), this);
    m_customPrice->setObjectName(u"customPrice"_s);
    m_customPrice->setAccessibleName(tr("Maximum price"));
    m_customPriceRow =
        typedRow(tr("Under"), m_customPrice, new QLabel(QString::fromStdString(UserLocale::currencyCode()), this));
    m_form->addRow(QString(), m_customPriceRow);
    // Said once the user is done typing: a text on its way to a price does not read yet.
    m_customPriceRefusal = noteLabel(QString(), this);
    m_customPriceRefusal->setObjectName(u"customPriceRefusal"_s);
    setTextColor(m_customPriceRefusal, Theme::orange(m_customPriceRefusal->palette()));
    // The note starts empty, and updateRows keeps its row hidden until showPriceRefusal gives it a
    // text.
    m_form->addRow(QString(), m_customPriceRefusal);
}

// The least rating, and the least number of ratings.
void FilterForm::buildRatingRows()
{
    m_minRating = new QComboBox(this);
    m_minRating->setObjectName(u"minRating"_s);
    m_form->addRow(tr("Min rating"), m_minRating);

    m_ratingsCount = new QComboBox(this);
    m_ratingsCount->setObjectName(u"minRatingCount"_s);
    m_form->addRow(tr("Min ratings count"), m_ratingsCount);
    m_customRatings = typedField(tr("e.g. 2500"), this);
    m_customRatings->setObjectName(u"customRatings"_s);
    m_customRatings->setAccessibleName(tr("Minimum ratings count"));
    m_customRatingsRow = typedRow(tr("At least"), m_customRatings, new QLabel(tr("ratings"), this));
    m_form->addRow(QString(), m_customRatingsRow);
}

// When the app was last updated, its size, and when it came out.
void FilterForm::buildDateRows()
{
    m_updated = new QComboBox(this);
    m_updated->setObjectName(u"updated"_s);
    m_form->addRow(tr("Last updated"), m_updated);
    m_size = new QComboBox(this);
    m_size->setObjectName(u"size"_s);
    m_form->addRow(tr("Size"), m_size);

    m_released = new QComboBox(this);
    m_released->setObjectName(u"released"_s);
    m_form->addRow(tr("Released"), m_released);
    auto* modeHolder = new QWidget(this);
    modeHolder->setObjectName(u"releasedMode"_s);
    m_releasedMode = new QButtonGroup(this);
    addSegments(m_releasedMode, {tr("Before"), tr("From")}, modeHolder);
    m_releasedYear = typedField(QString(), this);
    m_releasedYear->setObjectName(u"releasedYear"_s);
    m_releasedYear->setAccessibleName(tr("Release year"));
    m_onwards = new QLabel(tr("onwards"), this);
    m_onwards->setObjectName(u"onwards"_s);
    // The word is hidden in Before mode but keeps its space, so the row, and with it the
    // fixed-size form, doesn't change width when the mode is switched.
    QSizePolicy keepPlace = m_onwards->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    m_onwards->setSizePolicy(keepPlace);
    m_customReleasedRow = typedRow(QString(), m_releasedYear, m_onwards, modeHolder);
    m_form->addRow(QString(), m_customReleasedRow);
}

// The system version it needs, its purchases and, on the Mac, its architecture.
void FilterForm::buildSystemRows()
{
    m_runsOn = new QComboBox(this);
    m_runsOn->setObjectName(u"runsOn"_s);
    m_form->addRow(tr("Runs on"), m_runsOn);
    m_customOS = typedField(tr("e.g. 12.2"), this);
    m_customOS->setObjectName(u"customOS"_s);
    m_customOS->setAccessibleName(tr("Newest required system version"));
    m_customOSRow = typedRow(m_state.platform() == Platform::mac ? tr("macOS") : tr("iOS"), m_customOS,
                             new QLabel(tr("or older"), this));
    m_form->addRow(QString(), m_customOSRow);

    m_purchases = new QComboBox(this);
    m_purchases->setObjectName(u"purchases"_s);
    m_form->addRow(tr("In-app purchases"), m_purchases);
    m_purchasesNote = noteLabel(
        tr("Korvane checks each app's purchases as results load, so this list fills in over a few seconds."), this);
    m_purchasesNote->setObjectName(u"purchasesNote"_s);
    m_form->addRow(QString(), m_purchasesNote);

    m_architecture = new QComboBox(this);
    m_architecture->setObjectName(u"architecture"_s);
    m_architecture->setToolTip(tr("Apple silicon native apps run directly on an M-series Mac. The rest need Rosetta."));
    m_architectureNote = noteLabel(tr("Checked as results load, and only for apps with a Mac build."), this);
    m_architectureNote->setObjectName(u"architectureNote"_s);
    // The picker and its note exist on either platform, so fillPickers and refresh need no check
    // for null. Off the Mac they get no row and are hidden by hand, or they would show as loose
    // children in the form's corner; updateRows leaves the note alone there because it has no row
    // to switch.
    if (m_state.platform() == Platform::mac) {
        m_form->addRow(tr("Architecture"), m_architecture);
        m_form->addRow(QString(), m_architectureNote);
    } else {
        m_architecture->hide();
        m_architectureNote->hide();
    }
}

// My Apps, the category, and the button that clears everything.
void FilterForm::buildLibraryRows()
{
    // The box carries its own label, so the keyboard's ring goes round both.
    m_hideOwned = new QCheckBox(tr("Hide apps in My Apps"), this);
    m_hideOwned->setObjectName(u"hideOwned"_s);
    m_hideOwned->setToolTip(
        tr("Leaves out anything the Applications folder scan found, or that you added to My Apps by hand."));
    m_form->addRow(QString(), m_hideOwned);

    m_category = new QComboBox(this);
    m_category->setObjectName(u"category"_s);
    m_form->addRow(tr("Category"), m_category);
    m_form->setRowVisible(m_category, !m_genres.isEmpty());

    m_clearAll = new QPushButton(tr("Clear All Filters"), this);
    m_clearAll->setObjectName(u"clearAll"_s);
    KeyboardPlace::neverHandTo(*m_clearAll);
    m_form->addRow(QString(), m_clearAll);
}

// Entries with item data are found again by it: the handlers read it back and refresh searches for
// it. The pickers filled from the kAll lists go by position instead: the handlers index the list
// with it and refresh uses the enum value as the position, so each of those lists must hold its
// values in enum order, starting at 0.
void FilterForm::fillPickers()
{
    // Any carries no data. It reads back as an invalid variant, which the handler turns into no
    // limit, and refresh looks it up with an invalid variant in return.
    m_maxPrice->addItem(tr("Any"));
    for (const double preset : FilterFormState::kMaxPricePresets) {
        m_maxPrice->addItem(tr("Under %1").arg(plainNumber(preset)), preset);
    }
    m_maxPrice->addItem(tr("Custom…"), FilterFormState::kCustomPrice);

    m_minRating->addItem(tr("Any"), 0.0);
    for (const double preset : FilterFormState::kMinRatingPresets) {
        m_minRating->addItem(tr("★ %1+").arg(plainNumber(preset)), preset);
    }

    m_ratingsCount->addItem(tr("Any"), qint64(0));
    for (const std::int64_t preset : FilterFormState::kRatingsCountPresets) {
        m_ratingsCount->addItem(countPresetText(preset), qint64(preset));
    }
    m_ratingsCount->addItem(tr("Custom…"), qint64(FilterFormState::kCustomCount));

    for (const auto value : kAllUpdatedFilters) {
        // tr reads up to a terminating null, so label must give a view of null-terminated text;
        // that text is also the key for the translation.
        m_updated->addItem(tr(label(value).data()), static_cast<int>(value));
    }
    for (const auto value : kAllSizeFilters) {
        m_size->addItem(tr(label(value).data()), static_cast<int>(value));
    }

    m_released->addItem(tr("Any Time"), QString());
    for (const auto& preset : FilterFormState::kReleasedPresets) {
        // The preset's label is both the text shown and the tag, so the tag from releasedSelection
        // has to be spelled the same to be found.
        const QString text = QString::fromStdString(preset.label());
        m_released->addItem(text, text);
    }
    m_released->addItem(tr("Custom…"), FilterFormState::kCustomTag);

    m_runsOn->addItem(tr("Any version"), QString());
    const QString prefix = m_state.platform() == Platform::mac ? tr("macOS %1") : tr("iOS %1");
    // The entry shows the system's name with the version, but its tag is the bare version.
    for (const QString& version : m_state.versionPresets()) {
        m_runsOn->addItem(prefix.arg(version), version);
    }
    m_runsOn->addItem(tr("Custom…"), FilterFormState::kCustomTag);

    for (const auto value : kAllPurchaseFilters) {
        m_purchases->addItem(tr(label(value).data()), static_cast<int>(value));
    }
    for (const auto value : kAllArchitectureFilters) {
        m_architecture->addItem(tr(label(value).data()), static_cast<int>(value));
    }
    fillCategories();
}

// clear drops the current choice too, so a caller has to refresh afterwards; the constructor and
// setAvailableGenres both do. All carries no data and stands for no category.
void FilterForm::fillCategories()
{
    m_category->clear();
    m_category->addItem(tr("All"));
    for (const QString& genre : m_genres) {
        m_category->addItem(genre, genre);
    }
}

// An unchanged list returns at once, so the picker isn't emptied and refilled under the user as
// results arrive. A chosen category that the new list lacks stays in the criteria, and the picker
// then shows no entry.
void FilterForm::setAvailableGenres(QStringList genres)
{
    if (genres == m_genres) {
        return;
    }
    m_genres = std::move(genres);
    fillCategories();
    m_form->setRowVisible(m_category, !m_genres.isEmpty());
    refresh();
}

// Starts from the binding's current value rather than a remembered one, so changes made outside
// the form are kept. The refresh afterwards is needed even if the criteria come out the same, for
// instance to show the row of a Custom entry whose field is still empty.
template <class Edit>
void FilterForm::edit(Edit&& change)
{
    AppFilters filters = m_filters.get();
    change(filters);
    m_filters.set(filters);
    refresh();
}

// QComboBox::activated reports a choice by the user and not a change of index by code, so filling
// or refreshing a picker doesn't edit the criteria.
void FilterForm::connectControls()
{
    SegmentChoice::onChosen(*m_price, this, [this](int id) {
        edit([id](AppFilters& f) { f.price = kAllPriceFilters.at(static_cast<std::size_t>(id)); });
    });
    connect(m_maxPrice, &QComboBox::activated, this, [this](int index) {
        const QVariant choice = m_maxPrice->itemData(index);
        // A refusal belongs to the text typed before; with a new choice it no longer applies.
        showPriceRefusal(QString());
        edit([this, choice](AppFilters& f) {
            m_state.setMaxPriceSelection(f, choice.isValid() ? std::optional(choice.toDouble()) : std::nullopt);
        });
    });
    connect(m_minRating, &QComboBox::activated, this, [this](int index) {
        const double rating = m_minRating->itemData(index).toDouble();
        edit([rating](AppFilters& f) { f.minRating = rating; });
    });
    connect(m_ratingsCount, &QComboBox::activated, this, [this](int index) {
        const qint64 count = m_ratingsCount->itemData(index).toLongLong();
        edit([this, count](AppFilters& f) { m_state.setRatingsCountSelection(f, count); });
    });
    connect(m_updated, &QComboBox::activated, this, [this](int index) {
        edit([index](AppFilters& f) { f.updatedWithin = kAllUpdatedFilters.at(static_cast<std::size_t>(index)); });
    });
    connect(m_size, &QComboBox::activated, this, [this](int index) {
        edit([index](AppFilters& f) { f.maxSize = kAllSizeFilters.at(static_cast<std::size_t>(index)); });
    });
    connect(m_released, &QComboBox::activated, this, [this](int index) {
        const QString tag = m_released->itemData(index).toString();
        edit([this, tag](AppFilters& f) { m_state.setReleasedSelection(f, tag); });
    });
    connect(m_runsOn, &QComboBox::activated, this, [this](int index) {
        const QString tag = m_runsOn->itemData(index).toString();
        edit([this, tag](AppFilters& f) { m_state.setRunsOnSelection(f, tag); });
    });
    connect(m_purchases, &QComboBox::activated, this, [this](int index) {
        edit([index](AppFilters& f) { f.purchases = kAllPurchaseFilters.at(static_cast<std::size_t>(index)); });
    });
    connect(m_architecture, &QComboBox::activated, this, [this](int index) {
        edit([index](AppFilters& f) { f.architecture = kAllArchitectureFilters.at(static_cast<std::size_t>(index)); });
    });
    // Unlike activated, toggled also fires when code changes the box, so this connection relies on
    // the signal blockers in refresh.
    connect(m_hideOwned, &QCheckBox::toggled, this,
            [this](bool checked) { edit([checked](AppFilters& f) { f.hideOwned = checked; }); });
    connect(m_category, &QComboBox::activated, this, [this](int index) {
        const QVariant genre = m_category->itemData(index);
        edit([genre](AppFilters& f) {
            f.genre = genre.isValid() ? std::optional(genre.toString().toStdString()) : std::nullopt;
        });
    });
    connect(m_clearAll, &QPushButton::clicked, this, [this] { edit([](AppFilters& f) { f = AppFilters(); }); });
}

void FilterForm::connectTypedFields()
{
    // Wires one typed field. The m_state text it fills and the function that applies that text are
    // passed as member pointers, so the four fields share the same steps.
    const auto typed = [this](QLineEdit* field, QString FilterFormState::*text,
                              void (FilterFormState::*apply)(AppFilters&) const) {
        const auto run = [this, field, text, apply] {
            // The text goes into m_state first, because the refresh at the end of edit puts
            // m_state's text back into the field; an old one would undo the keystroke.
            m_state.*text = field->text();
            edit([this, apply](AppFilters& f) { (m_state.*apply)(f); });
        };
        // textEdited stays silent on setText, so only the user's typing counts. Return applies the
        // same text once more.
        connect(field, &QLineEdit::textEdited, this, run);
        connect(field, &QLineEdit::returnPressed, this, run);
    };
    typed(m_customPrice, &FilterFormState::customText, &FilterFormState::applyCustomPrice);
    typed(m_customRatings, &FilterFormState::customRatingsText, &FilterFormState::applyCustomRatings);
    typed(m_customOS, &FilterFormState::customOSText, &FilterFormState::applyCustomOS);
    typed(m_releasedYear, &FilterFormState::releasedYearText, &FilterFormState::applyCustomReleased);
    connect(m_customPrice, &QLineEdit::textEdited, this, [this] { showPriceRefusal(QString()); });
    // editingFinished comes with Return or when the field loses the keyboard. When priceRefusal
    // gives nothing, the empty text used in its place hides the note.
    connect(m_customPrice, &QLineEdit::editingFinished, this,
            [this] { showPriceRefusal(FilterFormState::priceRefusal(m_customPrice->text()).value_or(QString())); });
    SegmentChoice::onChosen(*m_releasedMode, this, [this](int id) {
        // Id 0 is Before, the first title given to addSegments. The year already typed is then
        // applied again under the new mode.
        m_state.releasedIsBefore = id == 0;
        edit([this](AppFilters& f) { m_state.applyCustomReleased(f); });
    });
}

// The field's accessible description carries the same text as the note, so a screen reader can
// tell the reason at the field itself. updateRows follows because the note's row depends on
// whether there is a text.
void FilterForm::showPriceRefusal(const QString& refusal)
{
    m_customPriceRefusal->setText(refusal);
    m_customPrice->setAccessibleDescription(refusal);
    updateRows();
}

// Shows the criteria and m_state in the controls. It can run twice for one edit, when the
// binding's setter calls it, as FilterBar's does, and again from edit; the second run finds the
// same values.
void FilterForm::refresh()
{
    const AppFilters filters = m_filters.get();
    const QList<QWidget*> controls = findChildren<QWidget*>();
    // The blockers last until the function returns, so updateRows at the end runs under them too.
    // Without them setChecked could set off toggled and write the criteria back while they are
    // being shown.
    std::vector<std::unique_ptr<QSignalBlocker>> blockers;
    // The button groups are not widgets, so findChildren<QWidget*> misses them and they are
    // blocked by name.
    for (QObject* object : {static_cast<QObject*>(m_price), static_cast<QObject*>(m_releasedMode)}) {
        blockers.push_back(std::make_unique<QSignalBlocker>(object));
    }
    for (QWidget* control : controls) {
        blockers.push_back(std::make_unique<QSignalBlocker>(control));
    }

    m_price->button(static_cast<int>(filters.price))->setChecked(true);
    const auto maxPrice = m_state.maxPriceSelection(filters);
    // Nothing selected becomes an invalid variant, which finds the Any entry, as that has no data
    // either.
    selectData(m_maxPrice, maxPrice ? QVariant(*maxPrice) : QVariant());
    selectData(m_minRating, filters.minRating);
    selectData(m_ratingsCount, qint64(m_state.ratingsCountSelection(filters)));
    m_updated->setCurrentIndex(static_cast<int>(filters.updatedWithin));
    m_size->setCurrentIndex(static_cast<int>(filters.maxSize));
    const QString released = m_state.releasedSelection(filters);
    m_released->setCurrentIndex(released.isEmpty() ? 0 : m_released->findData(released));
    const QString runsOn = m_state.runsOnSelection(filters);
    m_runsOn->setCurrentIndex(runsOn.isEmpty() ? 0 : m_runsOn->findData(runsOn));
    m_purchases->setCurrentIndex(static_cast<int>(filters.purchases));
    m_architecture->setCurrentIndex(static_cast<int>(filters.architecture));
    m_hideOwned->setChecked(filters.hideOwned);
    if (filters.genre) {
        selectData(m_category, QString::fromStdString(*filters.genre));
    } else {
        m_category->setCurrentIndex(0);
    }

    // Setting a field's own text again would move its cursor while the user types.
    for (const auto& [field, text] :
         {std::pair{m_customPrice, m_state.customText}, std::pair{m_customRatings, m_state.customRatingsText},
          std::pair{m_customOS, m_state.customOSText}, std::pair{m_releasedYear, m_state.releasedYearText}}) {
        if (field->text() != text) {
            field->setText(text);
        }
    }
    m_releasedMode->button(m_state.releasedIsBefore ? 0 : 1)->setChecked(true);
    updateRows();
}

// Shows the rows that the current choices call for. The Custom rows follow flags in m_state and
// not the criteria, since Custom can be chosen before anything usable is typed. showPriceRefusal
// calls this without a refresh, so the criteria are read from the binding again.
void FilterForm::updateRows()
{
    const AppFilters filters = m_filters.get();
    m_form->setRowVisible(m_customPriceRow, m_state.isCustom);
    m_form->setRowVisible(m_customPriceRefusal, m_state.isCustom && !m_customPriceRefusal->text().isEmpty());
    m_form->setRowVisible(m_customRatingsRow, m_state.isCustomRatings);
    m_form->setRowVisible(m_customReleasedRow, m_state.isCustomReleased);
    m_form->setRowVisible(m_customOSRow, m_state.isCustomOS);
    m_form->setRowVisible(m_purchasesNote, filters.purchases != PurchaseFilter::any);
    if (m_state.platform() == Platform::mac) {
        m_form->setRowVisible(m_architectureNote, filters.architecture != ArchitectureFilter::any);
    }
    // The row reads as From, a year, onwards; in Before mode the last word has no place.
    m_onwards->setVisible(!m_state.releasedIsBefore);
    m_form->setRowVisible(m_clearAll, filters.activeCount() > 0);
}

} // namespace korvane
