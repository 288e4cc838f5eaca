#pragma once

#include "components/ViewTints.h"

#include <QAbstractButton>
#include <QMargins>
#include <optional>

namespace korvane {

/// The small tinted capsule (or circle) that badges and tags are made of: an optional symbol before an
/// optional text. Washed: the tint at a low opacity behind text in the tint. Filled: a gradient of the
/// tint behind white text. Clickable only when made interactive.
class CapsuleBadge : public QAbstractButton
{
    Q_OBJECT

public:
    enum class Fill
    {
        washed,
        filled,
    };

    struct Look
    {
        ViewTints::Tint tint = ViewTints::Tint::secondary;
        Fill fill = Fill::washed;
        /// Opacity of a washed fill.
        double washOpacity = 0.15;
        /// A circle around the symbol alone instead of a capsule.
        bool circle = false;
        /// Font size relative to the widget's font, and its weight.
        double fontScale = 0.85;
        /// A fixed size in points instead of the scale, when above 0.
        double pointSize = 0;
        QFont::Weight weight = QFont::Medium;
        QMargins padding{8, 3, 8, 3};
        int spacing = 4;
        /// A ring in the window colour and a soft shadow, for a dot that sits on other content.
        bool ringed = false;
        /// The diameter of a circle; 0 sizes it from its content.
        int diameter = 0;
    };

    /// A filled circle around a bold symbol of the point size, 3 points of padding all round.
    static Look symbolCircle(ViewTints::Tint tint, double pointSize);

    explicit CapsuleBadge(QWidget* parent = nullptr);

    /// The colour of the text and symbols: white on a filled capsule, on a washed one the tint, moved
    /// as far as it takes to read 4.5:1 on the wash over the palette's window and over a card.
    static QColor inkColor(const Look& look, const QPalette& palette);

    void setLook(const Look& look);

    const Look& look() const { return m_look; }

    /// The symbol name ("cart.fill"), empty for none.
    void setSymbol(const QString& symbolName);

    const QString& symbolName() const { return m_symbolName; }

    /// A second symbol after the text, empty for none.
    void setTrailingSymbol(const QString& symbolName);

    void setInteractive(bool interactive);

    bool isInteractive() const { return m_interactive; }

    QSize sizeHint() const override;

    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;
    void changeEvent(QEvent* event) override;

private:
    QFont badgeFont() const;
    int symbolSize() const;

    Look m_look;
    QString m_symbolName;
    QString m_trailingName;
    bool m_interactive = false;
};

} // namespace korvane
