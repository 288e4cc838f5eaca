/*
 * Builds the widgets shown over the main window: the content of a sheet chosen by its kind, and
 * the quick-search palette with its field and Escape handling. Closing is left to the callbacks
 * passed in, so nothing here hides a widget itself.
 */
#include "views/shell/OverlayContent.h"

#include "views/onboarding/OnboardingView.h"
#include "views/onboarding/WhatsNewView.h"
#include "views/settings/AboutView.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLineEdit>
#include <QShortcut>
#include <QVBoxLayout>

namespace korvane {

namespace {

QString overlayText(const char* source)
{
    return QCoreApplication::translate("OverlayContent", source);
}

} // namespace

// Each sheet's content closes the sheet through `dismiss`, as the user closing it would.
QWidget* makeSheetContent(SheetKind kind, const PageContext& context, std::function<void()> dismiss)
{
    switch (kind) {
    case SheetKind::onboarding:
        return new OnboardingView(context, std::move(dismiss));
    case SheetKind::whatsNew:
        return new WhatsNewView(context, std::move(dismiss));
    case SheetKind::about:
        break;
    }
    return new AboutView(context);
}

// The type-ahead palette takes the place of this field as it is built.
QWidget* makeQuickSearchPalette(std::function<void()> close, std::function<void(const ITunesApp&)> onSelect)
{
    // The palette is made without a parent, so the caller has to adopt it; QuickSearchOverlay does
    // so right after the factory returns.
    Q_UNUSED(onSelect)
    auto* palette = new QFrame;
    palette->setObjectName("quickSearchPalette");
    palette->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    // A child widget otherwise lets its parent's painting show through, here the overlay's dark
    // backdrop.
    palette->setAutoFillBackground(true);
    palette->setFixedWidth(560);
    auto* field = new QLineEdit(palette);
    field->setObjectName("quickSearchField");
    field->setPlaceholderText(overlayText("Quick Search"));
    field->setAccessibleName(overlayText("Quick Search"));
    // Focus given to the palette lands in the field, so the overlay can focus it without knowing
    // its parts.
    palette->setFocusProxy(field);
    // Escape works while the focus is in the palette or one of its children, and not from
    // elsewhere in the window.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), palette);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(escape, &QShortcut::activated, palette, [close = std::move(close)] { close(); });

    auto* layout = new QVBoxLayout(palette);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(field);
    return palette;
}

} // namespace korvane
