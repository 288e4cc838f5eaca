#include "components/AppStyle.h"
#include "components/CapsuleBadge.h"
#include "components/Contrast.h"
#include "components/PlatformPicker.h"
#include "components/Theme.h"
#include "models/AppEnrichment.h"
#include "support/DesktopPalettes.h"
#include "support/QtTestMain.h"
#include "views/detail/sections/PlatformInfoBlock.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolButton>
#include <functional>
#include <memory>

using namespace korvane;
using namespace Qt::StringLiterals;

namespace {

// A colour the views draw and the ground it is drawn on.
struct ContrastPair
{
    QString name;
    std::function<QColor(const QPalette&)> ink;
    std::function<QColor(const QPalette&)> ground;
    double minimum;
};

std::function<QColor(const QPalette&)> role(QPalette::ColorRole colorRole,
                                            QPalette::ColorGroup group = QPalette::Active)
{
    return [colorRole, group](const QPalette& palette) {
        return palette.color(group, colorRole);
    };
}

const std::vector<ContrastPair>& contrastPairs()
{
    static const std::vector<ContrastPair> pairs = {
        {u"text on the window"_s, role(QPalette::WindowText), role(QPalette::Window), Theme::kTextContrast},
        {u"secondary text on the window"_s, Theme::secondary, role(QPalette::Window), Theme::kTextContrast},
        {u"text in a field"_s, role(QPalette::Text), role(QPalette::Base), Theme::kTextContrast},
        {u"placeholder in a field"_s, role(QPalette::PlaceholderText), role(QPalette::Base), Theme::kTextContrast},
        {u"button text"_s, role(QPalette::ButtonText), role(QPalette::Button), Theme::kTextContrast},
        {u"disabled text on the window"_s, role(QPalette::WindowText, QPalette::Disabled),
         role(QPalette::Window, QPalette::Disabled), Theme::kTextContrast},
        {u"disabled menu line"_s, role(QPalette::Text, QPalette::Disabled), role(QPalette::Base, QPalette::Disabled),
         Theme::kTextContrast},
        {u"disabled button text"_s, role(QPalette::ButtonText, QPalette::Disabled),
         role(QPalette::Button, QPalette::Disabled), Theme::kTextContrast},
        {u"link in a field"_s, role(QPalette::Link), role(QPalette::Base), Theme::kTextContrast},
        {u"link on the window"_s, role(QPalette::Link), role(QPalette::Window), Theme::kTextContrast},
        {u"text on the selection"_s, role(QPalette::HighlightedText), role(QPalette::Highlight), Theme::kTextContrast},
        {u"chosen segment beside the others"_s, role(QPalette::Highlight), role(QPalette::Button),
         Theme::kControlContrast},
        {u"chosen segment on the window"_s, role(QPalette::Highlight), role(QPalette::Window), Theme::kControlContrast},
        {u"control edge on the window"_s, Theme::controlEdge, role(QPalette::Window), Theme::kControlContrast},
        {u"control edge on a field"_s, Theme::controlEdge, role(QPalette::Base), Theme::kControlContrast},
        {u"control edge on a button"_s, Theme::controlEdge, role(QPalette::Button), Theme::kControlContrast},
    };
    return pairs;
}

// The pixel of `image` inside `area` that stands out most from `ground`, and how much.
double strongestContrast(const QImage& image, const QRect& area, const QColor& ground)
{
    double strongest = 1;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            strongest = std::max(strongest, Theme::contrast(image.pixelColor(x, y), ground));
        }
    }
    return strongest;
}

double lightestIn(const QImage& image, const QRect& area)
{
    double lightest = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            lightest = std::max(lightest, static_cast<double>(image.pixelColor(x, y).lightnessF()));
        }
    }
    return lightest;
}

QImage rendered(QWidget& widget)
{
    widget.ensurePolished();
    widget.adjustSize();
    return widget.grab().toImage();
}

} // namespace

class PaletteContrastTest : public QObject
{
    Q_OBJECT

    // The application's style over Fusion, with the desktop's palette as the application gets it.
    // The desktop palettes the views are looked at in: Fusion's own light one, and a dark desktop's
    // over it.
    static void useDesktop(bool dark)
    {
        const std::unique_ptr<QStyle> fusion(QStyleFactory::create(u"Fusion"_s));
        QApplication::setPalette(fusion->standardPalette());
        if (dark) {
            QApplication::setPalette(test::darkDesktopPalette());
        }
        AppStyle::install();
    }

    static void addModes()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

private slots:

    void initTestCase() { QApplication::setStyle(QStyleFactory::create(u"Fusion"_s)); }

    void thePairsTheViewsDrawReachTheirContrast_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("pair");
        for (const bool dark : {false, true}) {
            for (int i = 0; i < static_cast<int>(contrastPairs().size()); ++i) {
                const QString name = contrastPairs()[static_cast<std::size_t>(i)].name;
                QTest::newRow(qPrintable((dark ? u"dark: "_s : u"light: "_s) + name)) << dark << i;
            }
        }
    }

    void thePairsTheViewsDrawReachTheirContrast()
    {
        QFETCH(bool, dark);
        QFETCH(int, pair);
        useDesktop(dark);
        const ContrastPair& checked = contrastPairs()[static_cast<std::size_t>(pair)];
        const QPalette palette = QApplication::palette();
        const QColor ground = checked.ground(palette);
        const double ratio = Theme::contrast(checked.ink(palette), ground);
        QVERIFY2(
            ratio >= checked.minimum,
            qPrintable(u"%1 reads %2:1, below %3:1"_s.arg(checked.name).arg(ratio, 0, 'f', 2).arg(checked.minimum)));
        // The application still follows the desktop's scheme.
        QCOMPARE(Theme::isDark(palette), dark);
    }

    // The chips of an app's features on its page: their text on their wash of blue.
    void theFeatureChipsReadOnTheirWash_data() { addModes(); }

    void theFeatureChipsReadOnTheirWash()
    {
        QFETCH(bool, dark);
        useDesktop(dark);
        PlatformInfo info;
        info.isGameCenterEnabled = true;
        info.supportsGameController = true;
        info.isSiriSupported = true;
        info.isAppleWatchSupported = true;
        PlatformInfoBlock block(info, false);
        int chips = 0;
        for (const CapsuleBadge* chip : block.findChildren<CapsuleBadge*>()) {
            const CapsuleBadge::Look& look = chip->look();
            const QColor ground = Theme::composed(ViewTints::wash(look.tint, chip->palette(), look.washOpacity),
                                                  chip->palette().color(QPalette::Window));
            const double ratio = Theme::contrast(CapsuleBadge::inkColor(look, chip->palette()), ground);
            QVERIFY2(ratio >= Theme::kTextContrast,
                     qPrintable(u"%1 reads %2:1"_s.arg(chip->text()).arg(ratio, 0, 'f', 2)));
            ++chips;
        }
        QCOMPARE(chips, 4);
    }

    // Mac / iPhone / iPad: the chosen one stands 3:1 apart from the others, its name 4.5:1 on it.
    void theChosenSegmentStandsApart_data() { addModes(); }

    void theChosenSegmentStandsApart()
    {
        QFETCH(bool, dark);
        useDesktop(dark);
        PlatformPicker picker(Platform::iphone);
        const QImage image = rendered(picker);
        QToolButton* chosen = picker.button(Platform::iphone);
        QToolButton* other = picker.button(Platform::mac);
        QVERIFY(chosen->isChecked() && !other->isChecked());
        // A point of each face beside its edge, clear of the label.
        const auto face = [&image](const QToolButton* button) {
            return image.pixelColor(button->geometry().left() + 3, button->geometry().center().y());
        };
        const double apart = Theme::contrast(face(chosen), face(other));
        QVERIFY2(apart >= Theme::kControlContrast, qPrintable(u"the chosen segment is %1:1 apart"_s.arg(apart)));
        const double label = strongestContrast(image, chosen->geometry(), face(chosen));
        QVERIFY2(label >= Theme::kTextContrast, qPrintable(u"its name reads %1:1"_s.arg(label)));
    }

    // An unchecked box and an empty field show where they are: their edge stands 3:1 out of the window.
    void checkBoxesAndFieldsShowTheirEdge_data() { addModes(); }

    void checkBoxesAndFieldsShowTheirEdge()
    {
        QFETCH(bool, dark);
        useDesktop(dark);
        const QColor window = QApplication::palette().color(QPalette::Window);
        QCheckBox box(u"Notify on new version"_s);
        const QImage boxImage = rendered(box);
        QStyleOptionButton option;
        option.initFrom(&box);
        const QRect indicator = box.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &box);
        const double boxEdge = strongestContrast(boxImage, indicator, window);
        QVERIFY2(boxEdge >= Theme::kControlContrast, qPrintable(u"the check box reads %1:1"_s.arg(boxEdge)));

        QLineEdit field;
        field.resize(120, field.sizeHint().height());
        const QImage fieldImage = field.grab().toImage();
        const double fieldEdge = strongestContrast(fieldImage, QRect(0, fieldImage.height() / 2 - 2, 2, 4), window);
        QVERIFY2(fieldEdge >= Theme::kControlContrast, qPrintable(u"the field's edge reads %1:1"_s.arg(fieldEdge)));
    }

    // A disabled line of a menu ("Last checked …") is drawn once, dimmer than the others and readable.
    void aDisabledMenuLineIsDrawnOnceAndDimmed_data() { addModes(); }

    void aDisabledMenuLineIsDrawnOnceAndDimmed()
    {
        QFETCH(bool, dark);
        useDesktop(dark);
        QMenu menu;
        QAction* open = menu.addAction(u"Open Korvane"_s);
        QAction* checked = menu.addAction(u"Last checked 5 minutes ago"_s);
        checked->setEnabled(false);
        const QImage image = rendered(menu);
        const QRect line = menu.actionGeometry(checked);
        const QColor ground = image.pixelColor(line.left() + 2, line.center().y());
        const QColor dimmed = menu.palette().color(QPalette::Disabled, QPalette::Text);
        const double readable = strongestContrast(image, line, ground);
        QVERIFY2(readable >= Theme::kTextContrast, qPrintable(u"the line reads %1:1"_s.arg(readable)));
        QVERIFY2(readable < strongestContrast(image, menu.actionGeometry(open), ground), "the line is not dimmed");
        // No second copy in another colour: on a dark menu nothing is lighter than the text itself, on
        // a light one nothing lighter than the ground.
        const double lightest = lightestIn(image, line);
        QVERIFY2(lightest <= std::max(dimmed.lightnessF(), ground.lightnessF()) + 0.02,
                 qPrintable(u"a copy of lightness %1 is drawn beside the text"_s.arg(lightest)));
    }
};

KORVANE_QTEST_MAIN(PaletteContrastTest)
#include "PaletteContrastTest.moc"
