#pragma once

#include <QToolButton>

class QActionGroup;

namespace korvane {

class AppState;
struct Storefront;

/// The menu of the storefront every store query uses, labelled with the chosen storefront's flag and
/// name. It writes the application state and follows it when it changes elsewhere.
class CountryPicker : public QToolButton
{
    Q_OBJECT

public:
    explicit CountryPicker(AppState& appState, QWidget* parent = nullptr);

    QActionGroup* options() const { return m_options; }

    QSize sizeHint() const override;

    /// The row of the table with the code, else the table's first row.
    static const Storefront& currentStorefront(const std::string& code);
    /// Flag, one space, name.
    static QString optionText(const Storefront& storefront);

private:
    void showState();

    AppState& m_appState;
    QActionGroup* m_options;
};

} // namespace korvane
