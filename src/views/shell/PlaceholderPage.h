#pragma once

#include "views/shell/Page.h"

class QLabel;

namespace korvane {

/// A page whose screen is not built yet: it shows its title and says so, and nothing more.
class PlaceholderPage : public Page
{
    Q_OBJECT

public:
    explicit PlaceholderPage(const QString& title, QWidget* parent = nullptr);

    QString title() const override { return m_title; }

    /// The large bold title line that placeholders start with.
    static QLabel* makeHeading(const QString& text, QWidget* parent);

private:
    QString m_title;
};

} // namespace korvane
