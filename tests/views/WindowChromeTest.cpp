/*
 * Checks two pieces of Qt's own chrome under the app's style: icons on dialog buttons and the look
 * of tab close buttons. Both tests are data driven, each with a _data slot that supplies its rows.
 * The dialog test swaps the base of the installed proxy style for one that asks for icons, then
 * puts Fusion back. The tab test grabs the buttons into images and measures their pixels. One
 * harness, built before the first test, serves both.
 */
#include "app/PageContext.h"
#include "components/AppStyle.h"
#include "components/Contrast.h"
#include "components/Theme.h"
#include "models/AppRef.h"
#include "support/AppRecord.h"
#include "support/DesktopPalettes.h"
#include "support/PageHarness.h"
#include "support/QtTestMain.h"
#include "views/detail/windows/AppDetailWindow.h"
#include "views/watchlist/AlertSettingsSheet.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProxyStyle>
#include <QScopeGuard>
#include <QStyleFactory>
#include <QTabBar>
#include <QTabWidget>
#include <memory>

using namespace korvane;
using namespace Qt::StringLiterals;

namespace {

// The dialogs whose standard buttons the app shows, each with the name of one of them.
enum class ChromeDialog
{
    alertSettings,
    message,
    print,
};

// The most saturated pixel of the image: a coloured square stands out among grey marks.
double mostSaturated(const QImage& image)
{
    double most = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Transparent and near-black pixels are left out, since saturation says little there:
            // RGB (3, 0, 0) looks black yet has an HSV saturation of 1. If no pixel qualifies, the
            // result stays 0.
            if (pixel.alpha() > 0 && pixel.valueF() > 0.2) {
                most = std::max(most, static_cast<double>(pixel.hsvSaturationF()));
            }
        }
    }
    return most;
}

// A desktop style that gives dialog buttons icons, as some desktops' do: the app's style must still
// leave them off.
class ButtonIconsStyle : public QProxyStyle
{
public:
    ButtonIconsStyle()
        : QProxyStyle(QStyleFactory::create(u"Fusion"_s))
    {}

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        return hint == SH_DialogButtonBox_ButtonsHaveIcons ? 1
                                                           : QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

double strongestAgainst(const QImage& image, const QColor& ground)
{
    // 1 is the lowest contrast ratio, that of two equal colours, so an empty image gives 1.
    double strongest = 1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            strongest = std::max(strongest, Theme::contrast(image.pixelColor(x, y), ground));
        }
    }
    return strongest;
}

} // namespace

// The pieces of Qt's own that the views show, in the app's style: dialog buttons and tab close buttons.
class WindowChromeTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::PageHarness> m_harness;

private slots:

    void initTestCase()
    {
        QApplication::setStyle(QStyleFactory::create(u"Fusion"_s));
        m_harness = test::PageHarness::fresh("chrome");
    }

    void cleanupTestCase() { m_harness.reset(); }

    // "Done", "OK" and "Print" are words alone, as every other button of the views.
    void aDialogsStandardButtonsCarryNoIcons_data()
    {
        QTest::addColumn<int>("dialog");
        QTest::addColumn<QString>("button");
        QTest::newRow("alert settings") << static_cast<int>(ChromeDialog::alertSettings) << u"Done"_s;
        QTest::newRow("a message") << static_cast<int>(ChromeDialog::message) << u"OK"_s;
        QTest::newRow("printing") << static_cast<int>(ChromeDialog::print) << u"Print"_s;
    }

    void aDialogsStandardButtonsCarryNoIcons()
    {
        QFETCH(int, dialog);
        QFETCH(QString, button);
        test::useDesktopStyle(false);
        auto* appStyle = qobject_cast<QProxyStyle*>(QApplication::style());
        QVERIFY(appStyle != nullptr);
        appStyle->setBaseStyle(new ButtonIconsStyle);
        // Without this check, a base style that did not ask for icons would let the test pass
        // while proving nothing.
        QVERIFY(appStyle->baseStyle()->styleHint(QStyle::SH_DialogButtonBox_ButtonsHaveIcons));
        // A failing QVERIFY returns from the function, so a guard rather than a last line puts
        // Fusion back for the tests that follow. Being declared before the dialog, it runs after
        // the dialog is destroyed.
        const auto fusionAgain =
            qScopeGuard([appStyle] { appStyle->setBaseStyle(QStyleFactory::create(u"Fusion"_s)); });
        // Declared before the dialog so that it outlives it: QPrintDialog keeps a pointer to the
        // printer it is given.
        QPrinter printer;
        std::unique_ptr<QDialog> shown;
        switch (static_cast<ChromeDialog>(dialog)) {
        case ChromeDialog::alertSettings:
            shown = std::make_unique<AlertSettingsSheet>(
                test::watchedRecord(5), [](auto) {}, m_harness->context->images);
            break;
        case ChromeDialog::message:
            shown = std::make_unique<QMessageBox>(QMessageBox::Information, u"Move to Storefront"_s,
                                                  u"Notes is no longer on your watchlist."_s, QMessageBox::Ok);
            break;
        case ChromeDialog::print:
            shown = std::make_unique<QPrintDialog>(&printer);
            break;
        }
        shown->show();
        QAbstractButton* named = nullptr;
        for (QAbstractButton* candidate : shown->findChildren<QAbstractButton*>()) {
            // The mnemonic marker is dropped from a copy of the text, so "&Print" matches "Print".
            // When several buttons match, the last one is kept.
            named = candidate->text().remove(u'&') == button ? candidate : named;
        }
        QVERIFY2(named != nullptr, qPrintable(u"no button named %1"_s.arg(button)));
        QVERIFY2(named->icon().isNull(), qPrintable(u"%1 carries an icon"_s.arg(button)));
        shown->close();
    }

    // A detail window's tabs close with the app's xmark, named for the tab, grey on the tab in light
    // and dark, at rest and under the pointer.
    void aTabsCloseButtonIsTheAppsXmark_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("hovered");
        QTest::newRow("light") << false << false;
        QTest::newRow("light, under the pointer") << false << true;
        QTest::newRow("dark") << true << false;
        QTest::newRow("dark, under the pointer") << true << true;
    }

    void aTabsCloseButtonIsTheAppsXmark()
    {
        QFETCH(bool, dark);
        QFETCH(bool, hovered);
        test::useDesktopStyle(dark);
        AppDetailWindow window(AppRef{31, "us", Platform::iphone, "Notes"}, *m_harness->context);
        window.addTab(AppRef{32, "us", Platform::iphone, "Maps"});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, korvane::test::kUnhurriedWaitMs));
        QTabBar* bar = window.tabs().tabBar();
        QTRY_VERIFY(bar->isVisible());
        for (int tab = 0; tab < bar->count(); ++tab) {
            // The style decides which side the close button sits on, and tabButton returns null
            // for an empty side, so both are tried.
            QWidget* close = bar->tabButton(tab, QTabBar::RightSide);
            close = close != nullptr ? close : bar->tabButton(tab, QTabBar::LeftSide);
            QVERIFY(close != nullptr);
            QVERIFY2(!close->accessibleName().isEmpty(), qPrintable(u"tab %1's close button has no name"_s.arg(tab)));
            // Sets the hover state by hand, so the row does not depend on where the real pointer
            // is; false clears a hover as well.
            close->setAttribute(Qt::WA_UnderMouse, hovered);
            const QImage drawn = close->grab().toImage();
            // The button is a child of the bar, so its geometry is in the bar's coordinates. One
            // pixel to its left gives the tab's colour: for a button at (40, 6), the pixel at (38,
            // 6).
            const QImage around = bar->grab(QRect(close->geometry().topLeft() - QPoint(2, 0), QSize(1, 1))).toImage();
            const QColor ground = around.pixelColor(0, 0);
            const double saturation = mostSaturated(drawn);
            // A slight tint passes but a real colour does not: RGB (200, 150, 150) has a
            // saturation of 0.25, while (200, 100, 100) has 0.5.
            QVERIFY2(saturation < 0.3,
                     qPrintable(u"tab %1's close button is coloured (%2)"_s.arg(tab).arg(saturation)));
            // The strongest pixel speaks for the mark, since antialiased edges blend into the
            // ground and would drag an average down.
            const double ratio = strongestAgainst(drawn, ground);
            QVERIFY2(ratio >= Theme::kControlContrast,
                     qPrintable(u"tab %1's close button stands %2:1 out of its tab"_s.arg(tab).arg(ratio, 0, 'f', 2)));
        }
    }
};

KORVANE_QTEST_MAIN(WindowChromeTest)
#include "WindowChromeTest.moc"
