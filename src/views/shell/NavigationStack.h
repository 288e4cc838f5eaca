#pragma once

#include "views/shell/NavigationValue.h"
#include "views/shell/Page.h"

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
    using PageFactory = std::function<Page*(const NavigationValue&)>;

    explicit NavigationStack(PageFactory makePage, QWidget* parent = nullptr);

    /// Replaces the root screen; the pushed pages stay above it.
    void setRoot(Page* root);

    Page* root() const { return m_root; }

    void push(const NavigationValue& value);
    /// Pops every pushed page.
    void clear();
    void pop();

    const std::vector<NavigationValue>& path() const { return m_path; }

    /// The root, or the top pushed page.
    Page* currentPage() const;

signals:
    void pathChanged();

private:
    void showTop();

    PageFactory m_makePage;
    std::vector<NavigationValue> m_path;
    Page* m_root = nullptr;
    QWidget* m_bar;
    QPushButton* m_back;
    QLabel* m_title;
    QStackedWidget* m_pages;
};

} // namespace korvane
