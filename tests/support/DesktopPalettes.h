#pragma once

#include "components/AppStyle.h"

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <memory>

namespace korvane::test {

/// A dark desktop's palette as a desktop that sets only the main roles hands it over: the shades,
/// the link colours and the disabled group beyond its text are left as Qt has them.
inline QPalette darkDesktopPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2e));
    palette.setColor(QPalette::WindowText, QColor(0xe6, 0xe6, 0xe6));
    palette.setColor(QPalette::Base, QColor(0x1f, 0x1f, 0x22));
    palette.setColor(QPalette::AlternateBase, QColor(0x2b, 0x2b, 0x2e));
    palette.setColor(QPalette::Text, QColor(0xe6, 0xe6, 0xe6));
    palette.setColor(QPalette::Button, QColor(0x35, 0x35, 0x39));
    palette.setColor(QPalette::ButtonText, QColor(0xe6, 0xe6, 0xe6));
    palette.setColor(QPalette::Highlight, QColor(0x35, 0x84, 0xe4));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, QColor(0x35, 0x35, 0x39));
    palette.setColor(QPalette::ToolTipText, QColor(0xe6, 0xe6, 0xe6));
    palette.setColor(QPalette::PlaceholderText, QColor(0x90, 0x90, 0x90));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
    return palette;
}

/// A desktop's palette on its own: Fusion's light one, or the dark desktop's.
inline QPalette desktopPalette(bool dark)
{
    if (dark) {
        return darkDesktopPalette();
    }
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    return fusion->standardPalette();
}

/// The application's style over Fusion, with a desktop's palette as the application gets it: Fusion's
/// own light one, or the dark desktop's over it.
inline void useDesktopStyle(bool dark)
{
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(fusion->standardPalette());
    if (dark) {
        QApplication::setPalette(darkDesktopPalette());
    }
    AppStyle::install();
}

/// The application's palette while it lives, the one it found after.
class ApplicationPaletteScope
{
public:
    explicit ApplicationPaletteScope(const QPalette& palette)
        : m_found(QApplication::palette())
    {
        QApplication::setPalette(palette);
    }

    ~ApplicationPaletteScope() { QApplication::setPalette(m_found); }

    ApplicationPaletteScope(const ApplicationPaletteScope&) = delete;
    ApplicationPaletteScope& operator=(const ApplicationPaletteScope&) = delete;

private:
    QPalette m_found;
};

} // namespace korvane::test
