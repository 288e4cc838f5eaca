#pragma once

#include "models/ITunesApp.h"

#include <QWidget>
#include <functional>

namespace korvane {

/// The quick-search layer over a whole window's content: a dimmed backdrop, which closes it when
/// clicked, and the palette near the top. It keeps the size of the widget it covers.
class QuickSearchOverlay : public QWidget
{
    Q_OBJECT

public:
    static constexpr double kBackdropOpacity = 0.15;
    static constexpr int kPaletteTop = 110;

    /// `close` is asked for by a click on the backdrop and by the palette itself.
    QuickSearchOverlay(std::function<void()> close, std::function<void(const ITunesApp&)> onSelect, QWidget& covered);

    QWidget& palette() { return *m_palette; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void followCovered();

    std::function<void()> m_close;
    QWidget* m_palette;
};

} // namespace korvane
