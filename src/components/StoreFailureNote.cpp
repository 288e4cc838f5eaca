/*
 * Shows a warning symbol, a message and an optional retry button in one row. Showing and clearing
 * a failure set the text, the accessible name and the visibility together. Pressing the button
 * only emits a signal, and the note stays up until its owner clears it. When the note itself is
 * hidden while holding the keyboard, it passes the focus on.
 */
#include "components/StoreFailureNote.h"

#include "components/KeyboardPlace.h"
#include "components/Theme.h"
#include "components/TintedSymbol.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>

namespace korvane {

namespace {

constexpr int kNoteSymbolSize = 14;

} // namespace

StoreFailureNote::StoreFailureNote(QWidget* parent)
    : QWidget(parent)
    , m_symbol(new QLabel(this))
    , m_text(new QLabel(this))
    , m_retry(new QPushButton(tr("Try Again"), this))
{
    setObjectName(QStringLiteral("storeFailureNote"));
    m_symbol->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    m_symbol->setAccessibleName(tr("Warning"));
    m_text->setObjectName(QStringLiteral("storeFailureText"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_retry->setObjectName(QStringLiteral("storeFailureRetry"));
    m_retry->setVisible(false);
    connect(m_retry, &QPushButton::clicked, this, &StoreFailureNote::retryRequested);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(m_symbol, 0, Qt::AlignTop);
    row->addWidget(m_text, 1);
    row->addWidget(m_retry, 0, Qt::AlignVCenter);
    paintSymbol();
    // Hidden explicitly, so that showing the parent does not show an empty note with it.
    setVisible(false);
}

void StoreFailureNote::showFailure(const QString& text)
{
    m_text->setText(text);
    setAccessibleName(text);
    setVisible(true);
}

void StoreFailureNote::clearFailure()
{
    m_text->clear();
    setAccessibleName({});
    setVisible(false);
}

QString StoreFailureNote::text() const
{
    // isHidden() tells only of the note's own state, so a failure set while the page around it is
    // not on screen is still returned.
    return isHidden() ? QString() : m_text->text();
}

void StoreFailureNote::setRetryable(bool retryable)
{
    m_retry->setVisible(retryable);
}

void StoreFailureNote::setKeyboardHeir(QWidget& content, QWidget* fallback)
{
    m_content = &content;
    m_fallback = fallback;
}

void StoreFailureNote::hideEvent(QHideEvent* event)
{
    // The note itself hides, not the page round it: the keyboard is handed on before Qt would move it.
    if (!event->spontaneous() && isHidden() && KeyboardPlace::isIn(*this)) {
        // The heirs are guarded pointers: content destroyed since it was set reads as null here,
        // and the note then takes the branch for no heirs, even if a fallback was named.
        if (m_content != nullptr) {
            KeyboardPlace::handTo({m_content, m_fallback});
        } else {
            KeyboardPlace::handTo({m_retry});
        }
    }
    QWidget::hideEvent(event);
}

void StoreFailureNote::changeEvent(QEvent* event)
{
    // The symbol's colour is fixed in its pixmap, so a new palette shows only once it is drawn
    // again.
    if (event->type() == QEvent::PaletteChange) {
        paintSymbol();
    }
    QWidget::changeEvent(event);
}

void StoreFailureNote::paintSymbol()
{
    m_symbol->setPixmap(tintedSymbol(QStringLiteral("exclamationmark.triangle.fill"), Theme::orange(palette()),
                                     kNoteSymbolSize, devicePixelRatioF()));
}

} // namespace korvane
