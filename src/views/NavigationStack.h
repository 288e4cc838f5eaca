#pragma once

#include "views/NavigationValue.h"

#include <QWidget>
#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace korvane {

/// The detail column: a root screen and the pages pushed above it, with a back button while any
/// page is pushed.
class NavigationStack : public QWidget
{
    Q_OBJECT

public:
    using PageFactory = std::function<QWidget*(const NavigationValue&)>;

    explicit NavigationStack(PageFactory makePage, QWidget* parent = nullptr);

    /// Replaces the root screen; the pushed pages stay above it.
    void setRoot(QWidget* root);

    QWidget* root() const { return m_root; }

    void push(const NavigationValue& value);
    /// Pops every pushed page.
    void clear();
    void pop();

    const std::vector<NavigationValue>& path() const { return m_path; }

    QWidget* currentPage() const;

signals:
    void pathChanged();

private:
    void showTop();

    PageFactory m_makePage;
    std::vector<NavigationValue> m_path;
    QWidget* m_root = nullptr;
    QWidget* m_bar;
    QPushButton* m_back;
    QLabel* m_title;
    QStackedWidget* m_pages;
};

} // namespace korvane
