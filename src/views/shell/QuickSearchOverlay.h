#pragma once

#include "models/ITunesApp.h"
#include "views/shell/OverlayContent.h"

#include <QPointer>
#include <QWidget>
#include <functional>

namespace korvane {

/// The quick-search layer over a whole window, its menu bar too: a dimmed backdrop, which closes it
/// when clicked, and the palette near the top. It keeps the size of the widget it covers. Closed, it
/// gives the keyboard back to the control that had it when it showed.
class QuickSearchOverlay : public QWidget
{
    Q_OBJECT

public:
    static constexpr double kBackdropOpacity = 0.15;
    static constexpr int kPaletteTop = 110;

    using PaletteFactory =
        std::function<QWidget*(std::function<void()> close, std::function<void(const ITunesApp&)> onSelect)>;

    /// `close` is asked for by a click on the backdrop and by the palette itself. The factory makes
    /// a fresh palette for every showing, so none keeps a query or rows from the last one; a closed
    /// palette is deleted, so that nothing of it goes on working.
    QuickSearchOverlay(std::function<void()> close, std::function<void(const ITunesApp&)> onSelect, QWidget& covered,
                       PaletteFactory factory = makeQuickSearchPalette);

    QWidget& palette() { return *m_palette; }

    /// Moves the layer over another widget (the whole window, once the covered widget is in one).
    void cover(QWidget& covered);

    /// Notes the control with the keyboard before the palette takes it; closing, gives the keyboard back
    /// first, while the palette still shows, so that it never passes through a control going out of use
    /// (where it would wait on the window).
    void setVisible(bool visible) override;

protected:
    bool event(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void followCovered();

    void makePalette();
    /// The controls of the palette that take Tab, in the order of the chain.
    QList<QWidget*> paletteStops() const;

    std::function<void()> m_close;
    std::function<void(const ITunesApp&)> m_onSelect;
    PaletteFactory m_factory;
    QWidget* m_palette = nullptr;
    QPointer<QWidget> m_returnFocus;
    bool m_closing = false;
};

} // namespace korvane
