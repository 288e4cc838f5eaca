#pragma once

#include <QFrame>
#include <QPointer>

namespace korvane {

/// A floating frame shown under the control that opened it, closed by a click outside it or by
/// Escape. It takes the size its content asks for. Ownership of the content passes to the popover.
class Popover : public QFrame
{
    Q_OBJECT

public:
    explicit Popover(QWidget* anchor);

    /// Replaces the content; the previous one is deleted.
    void setContent(QWidget* content);

    QWidget* content() const { return m_content; }

    /// Shows the popover with its top edge at the anchor's bottom edge, centred under the anchor and
    /// kept on the anchor's screen.
    void showBelowAnchor();

    /// Where the popover goes for a size, in global coordinates.
    QPoint positionFor(const QSize& size) const;

signals:
    /// After every close, whatever closed it.
    void closed();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    QPointer<QWidget> m_anchor;
    QWidget* m_content = nullptr;
};

} // namespace korvane
