#pragma once

#include <QAbstractButton>
#include <QMargins>
#include <QTimer>

namespace korvane {

/// A control of the screenshot window: a white symbol (or short text) on a translucent black
/// circle or capsule, drawn the same over any screenshot. It dims when it cannot act and shows a
/// spinner instead of its symbol while busy.
class OverlayButton : public QAbstractButton
{
    Q_OBJECT

public:
    enum class Shape
    {
        circle,
        capsule,
        /// No face of its own: it sits in a group that draws one.
        bare,
    };

    /// Opacities of the face and of the symbol, when it can act and when it cannot.
    struct Look
    {
        double face = 0.45;
        double faceDisabled = 0.45;
        double symbol = 0.85;
        double symbolDisabled = 0.85;
    };

    OverlayButton(QString symbol, Shape shape, QWidget* parent = nullptr);

    void setSymbol(QString symbol);
    void setLook(Look look);
    void setInsets(QMargins insets);
    /// The frame the symbol (or text) is drawn in.
    void setContentSize(QSize size);
    void setBusy(bool busy);

    bool isBusy() const { return m_busy; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString m_symbol;
    Shape m_shape;
    Look m_look;
    QMargins m_insets{8, 8, 8, 8};
    QSize m_content{18, 18};
    bool m_busy = false;
    int m_step = 0;
    QTimer m_spin;
};

} // namespace korvane
