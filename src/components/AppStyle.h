#pragma once

#include <QProxyStyle>

class QAbstractButton;
class QStyleOptionMenuItem;

namespace korvane {

/// The desktop's style with what the views need of it: the palette made whole (Theme::completedPalette),
/// control edges that stand 3:1 out of the window, a chosen segment in the selection colour and the chosen
/// tab marked by a bar in it, and disabled
/// text drawn once, in its dimmed colour, dialog buttons without icons, and tabs' close buttons drawn
/// with the app's xmark symbol, a scroll bar's handle in the edge colour, the line under a row of tabs
/// in a dark shade on a dark palette, and alerts as wide as their title bars. Push and tool buttons share
/// one face, edge and height, so that a bar that mixes them looks of a piece; a prominent button is
/// filled with the accent. Every control with the keyboard focus shows it by a ring that stands 3:1
/// from what it covers (the selection colour, or on a chosen face the colour of its text).
class AppStyle : public QProxyStyle
{
    Q_OBJECT

public:
    /// The room on each side of a push button's label (and icon), as short labels have it.
    static constexpr int kButtonLabelPadding = 14;

    /// Draws `button` as the prominent action of its view: filled with the accent (the selection
    /// colour), its text in the colour that reads on it, while it can act.
    static void makeProminent(QAbstractButton& button);
    static bool isProminent(const QWidget* widget);

    /// Wraps the style the application has, once, and completes a palette the application was given
    /// (the desktop's own is completed as the style polishes it). Main thread, after QApplication.
    static void install();

    using QProxyStyle::polish;
    void polish(QPalette& palette) override;
    /// An alert is made wide enough for its title bar, every one the application shows.
    void polish(QWidget* widget) override;

    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contentsSize,
                           const QWidget* widget = nullptr) const override;

private:
    // Where the base style sets a menu item's text: its margin, the check column, the margin again.
    static constexpr int kMenuItemMargin = 3;
    static constexpr int kMenuCheckColumn = 21;
    static constexpr int kMenuSectionPadding = 5;

    explicit AppStyle(QStyle* desktop);

    static bool isSection(const QStyleOptionMenuItem& item);
    void drawMenuSection(const QStyleOptionMenuItem& item, QPainter& painter) const;
    void drawMenuDivider(const QStyleOptionMenuItem& item, QPainter& painter) const;
};

} // namespace korvane
