#pragma once

#include "components/FilterFormState.h"
#include "components/ValueBinding.h"
#include "models/AppFilters.h"
#include "models/Platform.h"

#include <QStringList>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace korvane {

/// The editor of one `AppFilters` value, all twelve criteria in a two-column form. Every choice is
/// written through the binding at once; there is no apply step. The owner creates a fresh form each
/// time it shows one, and calls refresh() when the value changes from outside.
class FilterForm : public QWidget
{
    Q_OBJECT

public:
    FilterForm(ValueBinding<AppFilters> filters, QStringList availableGenres, Platform platform,
               QWidget* parent = nullptr);

    /// Shows the bound value again: pickers, notes, and the clear button.
    void refresh();

    /// Offers these genres in the category row, which shows only while there are some.
    void setAvailableGenres(QStringList genres);

    const FilterFormState& state() const { return m_state; }

private:
    void buildRows();
    void buildPriceRows();
    void buildRatingRows();
    void buildDateRows();
    void buildSystemRows();
    void buildLibraryRows();
    void addSegments(QButtonGroup* group, const QStringList& titles, QWidget* holder);
    QWidget* typedRow(const QString& lead, QLineEdit* field, QLabel* trail, QWidget* before = nullptr);
    void fillPickers();
    void fillCategories();
    void connectControls();
    void connectTypedFields();
    /// Runs an edit of the criteria and writes the result back through the binding.
    template <class Edit>
    void edit(Edit&& change);
    void updateRows();
    /// Says next to the typed price why it sets no maximum; an empty text hides the note.
    void showPriceRefusal(const QString& refusal);

    ValueBinding<AppFilters> m_filters;
    QStringList m_genres;
    FilterFormState m_state;

    QFormLayout* m_form = nullptr;
    QButtonGroup* m_price = nullptr;
    QComboBox* m_maxPrice = nullptr;
    QWidget* m_customPriceRow = nullptr;
    QLineEdit* m_customPrice = nullptr;
    QLabel* m_customPriceRefusal = nullptr;
    QComboBox* m_minRating = nullptr;
    QComboBox* m_ratingsCount = nullptr;
    QWidget* m_customRatingsRow = nullptr;
    QLineEdit* m_customRatings = nullptr;
    QComboBox* m_updated = nullptr;
    QComboBox* m_size = nullptr;
    QComboBox* m_released = nullptr;
    QWidget* m_customReleasedRow = nullptr;
    QButtonGroup* m_releasedMode = nullptr;
    QLineEdit* m_releasedYear = nullptr;
    QLabel* m_onwards = nullptr;
    QComboBox* m_runsOn = nullptr;
    QWidget* m_customOSRow = nullptr;
    QLineEdit* m_customOS = nullptr;
    QComboBox* m_purchases = nullptr;
    QLabel* m_purchasesNote = nullptr;
    QComboBox* m_architecture = nullptr;
    QLabel* m_architectureNote = nullptr;
    QCheckBox* m_hideOwned = nullptr;
    QComboBox* m_category = nullptr;
    QPushButton* m_clearAll = nullptr;
};

} // namespace korvane
