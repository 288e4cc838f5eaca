#pragma once

#include <QObject>

class QWidget;

namespace korvane {

/// Keeps a label's text in the secondary level of the palette it is shown in (Theme::secondary over
/// the inherited text colour), also after a switch between light and dark. Supporting text takes it
/// rather than the placeholder colour, which is made to read on a field's base, not on the window.
class SecondaryTextLevel : public QObject
{
    Q_OBJECT

public:
    /// Draws `label`'s text in the secondary level from now on; the level lives as long as the label.
    static void apply(QWidget& label);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit SecondaryTextLevel(QWidget& label);

    void follow();

    QWidget& m_label;
};

} // namespace korvane
