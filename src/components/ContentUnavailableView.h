#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;

namespace korvane {

/// The empty or error state that stands where a list would be: a large symbol, a title, a description
/// and optional actions, centred.
class ContentUnavailableView : public QWidget
{
    Q_OBJECT

public:
    explicit ContentUnavailableView(QWidget* parent = nullptr);

    void setSymbol(const QString& symbolName);
    void setTitle(const QString& title);
    void setDescription(const QString& description);
    /// Adds a control under the description; the view takes it over.
    void addAction(QWidget* action);
    void clearActions();

    QString title() const;
    QString description() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void paintSymbol();

    QString m_symbolName;
    QLabel* m_symbol;
    QLabel* m_title;
    QLabel* m_description;
    QHBoxLayout* m_actions;
};

} // namespace korvane
