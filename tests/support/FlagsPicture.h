#pragma once

#include "components/CountryPicker.h"
#include "models/Storefront.h"
#include "support/QtTestMain.h"
#include "support/Screenshots.h"

#include <QImage>
#include <QLabel>
#include <QStringList>
#include <QTest>
#include <algorithm>

namespace korvane::test {

/// A few storefronts as the storefront picker names them, flag first, drawn in a window: to compare
/// with the same drawn again after something that must leave the window's text as it drew. Kept as
/// `keptName` (`keepScreenshot`).
inline QImage storefrontFlagsPicture(const QString& keptName)
{
    QStringList lines;
    for (const char* code : {"us", "de", "jp", "kr"}) {
        lines << CountryPicker::optionText(CountryPicker::currentStorefront(code));
    }
    QLabel label(lines.join(u'\n'));
    label.setTextFormat(Qt::PlainText);
    label.show();
    [[maybe_unused]] const bool exposed = QTest::qWaitForWindowExposed(&label, korvane::test::kUnhurriedWaitMs);
    keepScreenshot(label, keptName);
    return label.grab().toImage();
}

/// How many pixels of two pictures differ, every pixel of either counted where their sizes differ.
inline int differingPixels(const QImage& one, const QImage& other)
{
    if (one.size() != other.size()) {
        return std::max(one.width() * one.height(), other.width() * other.height());
    }
    int differing = 0;
    for (int y = 0; y < one.height(); ++y) {
        for (int x = 0; x < one.width(); ++x) {
            differing += one.pixel(x, y) != other.pixel(x, y) ? 1 : 0;
        }
    }
    return differing;
}

} // namespace korvane::test
