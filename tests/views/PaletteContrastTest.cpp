/*
 * Measures how far text, edges and fills stand out from the ground they are drawn on, under a
 * light and a dark desktop scheme, and fails where the ratio falls below Theme's minimum. One test
 * compares palette roles directly; others draw a widget, sheet or page into an image and read its
 * pixels through the free helpers. The reading methods return a ratio with a description, and a
 * ratio of 1 stands for text that was not found. The scheme is switched before anything is drawn.
 * Views share the harness made in initTestCase, so a method that needs a certain store content
 * sets it up itself.
 */
#include "components/AppStyle.h"
#include "components/CapsuleBadge.h"
#include "components/Contrast.h"
#include "components/PlatformPicker.h"
#include "components/RecordListLayout.h"
#include "components/Theme.h"
#include "models/AppEnrichment.h"
#include "models/CachedApp.h"
#include "models/Date.h"
#include "platform/ModelContext.h"
#include "platform/Store.h"
#include "support/AppRecord.h"
#include "support/DesktopPalettes.h"
#include "support/DrawnContrast.h"
#include "support/PageHarness.h"
#include "support/QtTestMain.h"
#include "support/ReadUntil.h"
#include "support/SymbolMarks.h"
#include "views/collections/AddAppsSheet.h"
#include "views/deals/BorrowedBanner.h"
#include "views/deals/DealRowDelegate.h"
#include "views/deals/DealsModel.h"
#include "views/detail/sections/PlatformInfoBlock.h"
#include "views/detail/windows/AppDetailWindow.h"
#include "views/detail/windows/DetailWindows.h"
#include "views/myapps/MyAppsModel.h"
#include "views/myapps/MyAppsRowDelegate.h"
#include "views/onboarding/WhatsNewView.h"
#include "views/shell/Destinations.h"
#include "views/shell/Page.h"
#include "views/watchlist/MoveStorefrontSheet.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

using namespace korvane;
using namespace Qt::StringLiterals;

// Lets the test tables below carry a SidebarItem in a column. The macro specialises a Qt template,
// so it has to stand at global scope with the qualified name, outside the anonymous namespace.
Q_DECLARE_METATYPE(korvane::SidebarItem)

namespace {

// A colour the views draw and the ground it is drawn on.
struct ContrastPair
{
    // Goes into the test row's name, after "light: " or "dark: ", and into the failure message, so
    // it has to differ from pair to pair.
    QString name;
    // A function of the palette rather than a colour: the list of pairs is built once, and each
    // row asks for the colour again under the scheme it has just switched to.
    std::function<QColor(const QPalette&)> ink;
    std::function<QColor(const QPalette&)> ground;
    // The least acceptable contrast ratio: kTextContrast for what is read, kControlContrast for
    // edges and fills that only have to be seen.
    double minimum;
};

// Binds a role and a group to be looked up later. Both are captured by value, so the function
// stays usable after this call returns. The group defaults to Active; a disabled pair has to name
// Disabled for its ink and its ground alike, or it would mix two groups.
std::function<QColor(const QPalette&)> role(QPalette::ColorRole colorRole,
                                            QPalette::ColorGroup group = QPalette::Active)
{
    return [colorRole, group](const QPalette& palette) {
        return palette.color(group, colorRole);
    };
}

const std::vector<ContrastPair>& contrastPairs()
{
    // Built on first use and kept. The data function hands out positions in this list and the test
    // looks the pair up by position, so the order has to stay the same within a run; new pairs may
    // go anywhere.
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

double lightestIn(const QImage& image, const QRect& area)
{
    // Lightness runs from 0 to 1, so an area wholly outside the image gives 0, the same as an
    // all-black one.
    double lightest = 0;
    // Clipping keeps pixelColor from being asked for points outside the image. QRect's right and
    // bottom are the last column and row inside it, hence the <= in the loops; an empty
    // intersection has its bottom above its top, and the loops do not run.
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            lightest = std::max(lightest, static_cast<double>(image.pixelColor(x, y).lightnessF()));
        }
    }
    return lightest;
}

// The colour most of `area` has: the ground that text inside it is drawn on.
QColor commonestColour(const QImage& image, const QRect& area)
{
    // Exact pixel values are counted, so the soft edges of letters spread over many small entries
    // while a flat ground gathers in one. This holds as long as the ground is flat and covers more
    // pixels than any single shade of the text.
    std::map<QRgb, int> counts;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            ++counts[image.pixel(x, y)];
        }
    }
    const auto commonest = std::max_element(counts.begin(), counts.end(),
                                            [](const auto& a, const auto& b) { return a.second < b.second; });
    // An area outside the image leaves the map empty, and max_element then returns the end, which
    // must not be read; the caller gets an invalid colour. On a tie the lower pixel value wins, as
    // the map is sorted and max_element keeps the first of equals.
    return commonest == counts.end() ? QColor() : QColor::fromRgba(commonest->first);
}

QImage rendered(QWidget& widget)
{
    // Polishing first gives the widget its final font and style, which adjustSize then measures. A
    // widget need not be shown to be grabbed. The picture is indexed with widget coordinates
    // throughout, which fits a device pixel ratio of 1.
    widget.ensurePolished();
    widget.adjustSize();
    return widget.grab().toImage();
}

// A pixel in the tint's hue, strong enough to be its text rather than a wash or an edge of it.
bool isOfHue(const QColor& pixel, const QColor& tint)
{
    // Hues lie on a circle from 0 to 1, so the shorter way round counts. Hues 0.98 and 0.03 are
    // 0.95 apart one way and 0.05 the other, which is within 0.07. A grey pixel has hue -1 but
    // saturation 0, so the saturation test turns it away.
    const double apart = std::abs(pixel.hsvHueF() - tint.hsvHueF());
    return pixel.hsvSaturationF() >= 0.5 && pixel.valueF() >= 0.3 && std::min(apart, 1 - apart) <= 0.07;
}

// The pixel of the tint's hue inside `area` that stands out most from `ground`, and how much (1: none).
double strongestOfHue(const QImage& image, const QRect& area, const QColor& ground, const QColor& tint)
{
    // Starts at 1, the ratio of a colour to itself. If no pixel has the hue, the caller's
    // comparison with the minimum fails, so missing text cannot pass for readable text.
    double strongest = 1;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (isOfHue(image.pixelColor(x, y), tint)) {
                // The strongest pixel is taken, not an average: the edges of thin letters blend
                // into the ground, and only the core of a stroke shows the ink's real colour.
                strongest = std::max(strongest, Theme::contrast(image.pixelColor(x, y), ground));
            }
        }
    }
    return strongest;
}

// The columns of `area` holding pixels of the tint's hue, as runs from the trailing edge: a run ends
// where `gap` columns in a row hold none.
std::vector<std::pair<int, int>> hueRunsFromTrailing(const QImage& image, const QRect& area, const QColor& tint,
                                                     int gap)
{
    // Each run is a pair of its leftmost and rightmost column, both inside it. The runs come in
    // the order they are met, so the first is the one nearest the right edge. The area is read as
    // given, without clipping, so it has to lie inside the image.
    std::vector<std::pair<int, int>> runs;
    // Starting as if a full gap had just passed makes the first coloured column open a run, so
    // runs.back() below is never called on an empty list.
    int quiet = gap;
    for (int x = area.right(); x >= area.left(); --x) {
        bool found = false;
        for (int y = area.top(); y <= area.bottom() && !found; ++y) {
            found = isOfHue(image.pixelColor(x, y), tint);
        }
        if (found) {
            // With a gap of 8, colour in columns 100 to 96, nothing in 95 to 93 and colour again
            // in 92 is one run, {92, 100}, as only 3 columns were quiet. Had 95 to 88 been quiet,
            // colour in 87 would open a second run.
            if (quiet >= gap) {
                runs.push_back({x, x});
            }
            // The walk goes leftwards, so each coloured column becomes the run's new left end,
            // while the right end stays where the run was opened.
            runs.back().first = x;
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return runs;
}

QRect hueBox(const QImage& image, const QRect& area, const QColor& tint)
{
    // Starts as a null rectangle, which uniting with a pixel's rectangle replaces. It stays null
    // when no pixel has the hue, and a caller has to check isEmpty() before sampling inside it.
    QRect box;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (isOfHue(image.pixelColor(x, y), tint)) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

// One tinted text as a screen draws it: how it reads on its ground.
struct TintedTextReading
{
    // 1 is the lowest ratio there is, so a reading nobody filled in fails a minimum above it.
    double ratio = 1;
    QString what;
};

// How `label`'s text reads on the ground it is drawn on inside `window`, as drawn.
TintedTextReading drawnReading(QWidget& window, const QLabel* label)
{
    // A label that is absent or empty gives a failing reading with its own words instead of a
    // crash, so callers can pass the result of findChild straight in.
    if (label == nullptr || label->text().isEmpty()) {
        return {1, u"no text was shown"_s};
    }
    const QImage image = window.grab().toImage();
    // The label may sit several layouts deep, so its origin is mapped into the window's
    // coordinates, which are those of the picture. The label has to be a descendant of the window
    // for mapTo to work.
    const QRect area(label->mapTo(&window, QPoint(0, 0)), label->size());
    return {test::strongestContrast(image, area, commonestColour(image, area)), u"\"%1\""_s.arg(label->text())};
}

OwnedApp ownedWithUpdate()
{
    // The store's 2.0 against the installed 0.9 is what makes the row show its update badge and
    // the version text "0.9 → 2.0" that myAppsReading measures.
    OwnedApp app;
    app.trackId = 11;
    app.name = "Notes";
    app.sourceRaw = "scanned";
    app.installedVersion = "0.9";
    app.storeVersion = "2.0";
    app.installedPath = "/Applications/Notes.app";
    return app;
}

Deal dealOf(std::int64_t trackId, double previous, double current)
{
    Deal deal;
    deal.app = test::appRecord(trackId, "Deal " + std::to_string(trackId), current);
    deal.app.currency = "USD";
    // A current price of 0 is written "Free", any other with two decimals: 0.59 gives "$0.59". A
    // deal from 0.99 to 0.59 is a drop of 0.40 / 0.99, about 40%, which is the badge dealsReading
    // looks for.
    deal.app.formattedPrice = current == 0 ? "Free" : "$" + QString::number(current, 'f', 2).toStdString();
    deal.previousPrice = previous;
    deal.currentPrice = current;
    deal.changedAt = Date::now();
    return deal;
}

// A list as the record pages lay theirs out, shown in its inset and drawn.
QImage drawnList(QWidget& inset, QListView& list)
{
    inset.resize(640, 420);
    inset.show();
    // The viewport is grabbed, not the inset or the list with its frame, so that the picture has
    // the same origin as the rectangles visualRect() returns. The fixed size has to leave room for
    // the rows that are sampled.
    return list.viewport()->grab().toImage();
}

/// The first row of `model` whose text starts with `text`.
QModelIndex rowStarting(const QAbstractItemModel& model, const QString& text)
{
    // Matching the start lets a caller name a long row by its first words. Only top-level rows are
    // searched, in order, and the invalid index returned at the end tells the caller to look again
    // or to fail.
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex at = model.index(row, 0);
        if (at.data(Qt::DisplayRole).toString().startsWith(text)) {
            return at;
        }
    }
    return {};
}

/// The colour most of the picture is: the ground its text is drawn on.
QColor commonestColour(const QImage& image)
{
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            ++counts[image.pixel(x, y)];
        }
    }
    const auto commonest = std::max_element(counts.cbegin(), counts.cend(),
                                            [](const auto& a, const auto& b) { return a.second < b.second; });
    // Built without the alpha channel, so the colour is opaque, unlike the one from the overload
    // that takes an area. An empty picture gives an invalid colour.
    return commonest == counts.cend() ? QColor() : QColor::fromRgb(commonest->first);
}

} // namespace

// Each test function that takes a scheme fetches "dark" from its data function and switches the
// application's style before it makes a widget or reads the palette, as both depend on the
// application-wide state. The private reading methods at the end build one screen each and are
// picked by the text column of a row.
class PaletteContrastTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::PageHarness> m_harness;

    static void addModes()
    {
        // The column's name has to stay "dark", as each test that uses these rows fetches it by
        // that name.
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

private slots:

    void initTestCase()
    {
        // Fusion comes with Qt itself, so it can be created on every platform, and its drawing
        // does not follow the native style of the machine the tests run on. It is set before the
        // harness and the first widget are made.
        QApplication::setStyle(QStyleFactory::create(u"Fusion"_s));
        m_harness = test::PageHarness::fresh("contrast");
    }

    // The harness is let go while the application object still exists, rather than with the test
    // object.
    void cleanupTestCase() { m_harness.reset(); }

    void thePairsTheViewsDrawReachTheirContrast_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("pair");
        for (const bool dark : {false, true}) {
            // One row for each pair in each scheme, so a failure names both, as in "dark: link in
            // a field". The pair travels as its position because a table column cannot easily hold
            // its functions.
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
        test::useDesktopStyle(dark);
        const ContrastPair& checked = contrastPairs()[static_cast<std::size_t>(pair)];
        // Read after the switch, since the palette is a copy: one taken earlier would still hold
        // the other scheme's colours.
        const QPalette palette = QApplication::palette();
        const QColor ground = checked.ground(palette);
        const double ratio = Theme::contrast(checked.ink(palette), ground);
        QVERIFY2(
            ratio >= checked.minimum,
            qPrintable(u"%1 reads %2:1, below %3:1"_s.arg(checked.name).arg(ratio, 0, 'f', 2).arg(checked.minimum)));
        // The application still follows the desktop's scheme.
        QCOMPARE(Theme::isDark(palette), dark);
    }

    // Text in a tint (errors, banners, versions, prices, badges) keeps its hue in the shade that reads
    // 4.5:1 on what it is drawn on, as the screens draw it.
    void tintedTextReadsOnItsGround_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("text");
        for (const bool dark : {false, true}) {
            for (const QString& text :
                 {u"move sheet error"_s, u"update banner"_s, u"update version"_s, u"update badge"_s,
                  u"gone free heading"_s, u"deal price"_s, u"discount badge"_s}) {
                QTest::addRow("%s, %s", dark ? "dark" : "light", qPrintable(text)) << dark << text;
            }
        }
    }

    void tintedTextReadsOnItsGround()
    {
        QFETCH(bool, dark);
        QFETCH(QString, text);
        test::useDesktopStyle(dark);
        // The row's text chooses the screen and is passed on to choose the part of it. Whatever is
        // neither the move sheet's error nor begins with "update" goes to dealsReading, so a new
        // text needs its own branch here and in the method it leads to.
        const TintedTextReading reading = text == u"move sheet error"_s  ? moveSheetError()
                                          : text.startsWith(u"update"_s) ? myAppsReading(text)
                                                                         : dealsReading(text);
        // A reading method that could not find its text returns ratio 1, so this fails with the
        // reason it gave, for example "no UPDATE badge reads 1.00:1".
        QVERIFY2(reading.ratio >= Theme::kTextContrast,
                 qPrintable(u"%1 reads %2:1"_s.arg(reading.what).arg(reading.ratio, 0, 'f', 2)));
    }

    // Supporting text, dimmer than the text it supports, still reads 4.5:1 on what it is drawn on.
    void supportingTextReadsOnItsGround_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("text");
        for (const bool dark : {false, true}) {
            for (const QString& text : {u"page subtitle"_s, u"move sheet explanation"_s, u"add apps subtitle"_s,
                                        u"add apps footer"_s, u"borrowed storefront banner"_s, u"search hint"_s}) {
                QTest::addRow("%s, %s", dark ? "dark" : "light", qPrintable(text)) << dark << text;
            }
        }
    }

    void supportingTextReadsOnItsGround()
    {
        QFETCH(bool, dark);
        QFETCH(QString, text);
        test::useDesktopStyle(dark);
        // "add apps" covers both the subtitle and the footer, which addAppsReading tells apart.
        // The last branch takes everything left over, so a new text has to be matched above it or
        // it would measure the borrowed banner.
        const TintedTextReading reading = text == u"page subtitle"_s            ? pageSubtitle()
                                          : text == u"move sheet explanation"_s ? moveSheetExplanation()
                                          : text.startsWith(u"add apps"_s)      ? addAppsReading(text)
                                          : text == u"search hint"_s            ? searchHint()
                                                                                : borrowedBanner();
        QVERIFY2(reading.ratio >= Theme::kTextContrast,
                 qPrintable(u"%1 reads %2:1"_s.arg(reading.what).arg(reading.ratio, 0, 'f', 2)));
    }

    // The chips of an app's features on its page: their text on their wash of blue.
    void theFeatureChipsReadOnTheirWash_data() { addModes(); }

    void theFeatureChipsReadOnTheirWash()
    {
        QFETCH(bool, dark);
        test::useDesktopStyle(dark);
        // The four features switched on here are the four chips counted at the end.
        PlatformInfo info;
        info.isGameCenterEnabled = true;
        info.supportsGameController = true;
        info.isSiriSupported = true;
        info.isAppleWatchSupported = true;
        PlatformInfoBlock block(info, false);
        int chips = 0;
        for (const CapsuleBadge* chip : block.findChildren<CapsuleBadge*>()) {
            const CapsuleBadge::Look& look = chip->look();
            // The wash is translucent, so its own colour is not what the eye sees. It is laid over
            // the window's colour first, and the ink is compared with the result. This test works
            // from the chip's look, not from pixels.
            const QColor ground = Theme::composed(ViewTints::wash(look.tint, chip->palette(), look.washOpacity),
                                                  chip->palette().color(QPalette::Window));
            const double ratio = Theme::contrast(CapsuleBadge::inkColor(look, chip->palette()), ground);
            QVERIFY2(ratio >= Theme::kTextContrast,
                     qPrintable(u"%1 reads %2:1"_s.arg(chip->text()).arg(ratio, 0, 'f', 2)));
            ++chips;
        }
        // Without the count the loop would pass when the block made no chips at all.
        QCOMPARE(chips, 4);
    }

    // Mac / iPhone / iPad: the chosen one stands 3:1 apart from the others, its name 4.5:1 on it.
    void theChosenSegmentStandsApart_data() { addModes(); }

    void theChosenSegmentStandsApart()
    {
        QFETCH(bool, dark);
        test::useDesktopStyle(dark);
        PlatformPicker picker(Platform::iphone);
        // The buttons' geometry is used on this picture as it is, because it is relative to the
        // picker that was drawn.
        const QImage image = rendered(picker);
        QToolButton* chosen = picker.button(Platform::iphone);
        QToolButton* other = picker.button(Platform::mac);
        // Makes sure the two faces compared are really in different states; otherwise the contrast
        // below would say nothing about the choice.
        QVERIFY(chosen->isChecked() && !other->isChecked());
        // A point of each face beside its edge, clear of the label.
        const auto face = [&image](const QToolButton* button) {
            return image.pixelColor(button->geometry().left() + 3, button->geometry().center().y());
        };
        const double apart = Theme::contrast(face(chosen), face(other));
        QVERIFY2(apart >= Theme::kControlContrast, qPrintable(u"the chosen segment is %1:1 apart"_s.arg(apart)));
        // Measured against the button's own face, not the window, as the name is drawn on the
        // accent fill.
        const double label = test::strongestContrast(image, chosen->geometry(), face(chosen));
        QVERIFY2(label >= Theme::kTextContrast, qPrintable(u"its name reads %1:1"_s.arg(label)));
    }

    // An unchecked box and an empty field show where they are: their edge stands 3:1 out of the window.
    void checkBoxesAndFieldsShowTheirEdge_data() { addModes(); }

    void checkBoxesAndFieldsShowTheirEdge()
    {
        QFETCH(bool, dark);
        test::useDesktopStyle(dark);
        const QColor window = QApplication::palette().color(QPalette::Window);
        QCheckBox box(u"Notify on new version"_s);
        const QImage boxImage = rendered(box);
        QStyleOptionButton option;
        option.initFrom(&box);
        // The style decides where the indicator sits from the option's rectangle, font and
        // direction, so the option is filled from the box after it was polished and sized.
        // Measuring the whole box would let the label's text stand in for a missing edge.
        const QRect indicator = box.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &box);
        const double boxEdge = test::strongestContrast(boxImage, indicator, window);
        QVERIFY2(boxEdge >= Theme::kControlContrast, qPrintable(u"the check box reads %1:1"_s.arg(boxEdge)));

        QLineEdit field;
        field.resize(120, field.sizeHint().height());
        const QImage fieldImage = field.grab().toImage();
        // A strip 2 pixels wide and 4 high at the left edge, halfway down: a field 24 high is read
        // in rows 10 to 13. That is clear of the rounded corners, and of the text area inside the
        // frame.
        const double fieldEdge =
            test::strongestContrast(fieldImage, QRect(0, fieldImage.height() / 2 - 2, 2, 4), window);
        QVERIFY2(fieldEdge >= Theme::kControlContrast, qPrintable(u"the field's edge reads %1:1"_s.arg(fieldEdge)));

        // A note being typed in a collection's row.
        QPlainTextEdit note;
        note.setFrameShape(QFrame::StyledPanel);
        note.resize(160, 60);
        const QImage noteImage = note.grab().toImage();
        const double noteEdge = test::strongestContrast(noteImage, QRect(0, noteImage.height() / 2 - 2, 2, 4), window);
        QVERIFY2(noteEdge >= Theme::kControlContrast, qPrintable(u"the note's edge reads %1:1"_s.arg(noteEdge)));
    }

    // A disabled line of a menu ("Last checked …") is drawn once, dimmer than the others and readable.
    void aDisabledMenuLineIsDrawnOnceAndDimmed_data() { addModes(); }

    void aDisabledMenuLineIsDrawnOnceAndDimmed()
    {
        QFETCH(bool, dark);
        test::useDesktopStyle(dark);
        QMenu menu;
        QAction* open = menu.addAction(u"Open Korvane"_s);
        QAction* checked = menu.addAction(u"Last checked 5 minutes ago"_s);
        checked->setEnabled(false);
        const QImage image = rendered(menu);
        const QRect line = menu.actionGeometry(checked);
        // Taken inside the disabled line itself, 2 pixels from its left end and level with its
        // middle, where neither the text nor the menu's edge is drawn.
        const QColor ground = image.pixelColor(line.left() + 2, line.center().y());
        const QColor dimmed = menu.palette().color(QPalette::Disabled, QPalette::Text);
        const double readable = test::strongestContrast(image, line, ground);
        QVERIFY2(readable >= Theme::kTextContrast, qPrintable(u"the line reads %1:1"_s.arg(readable)));
        // The enabled line is measured against the same ground, so the comparison shows that the
        // disabled one is weaker and not merely readable.
        QVERIFY2(readable < test::strongestContrast(image, menu.actionGeometry(open), ground),
                 "the line is not dimmed");
        // No second copy in another colour: on a dark menu nothing is lighter than the text itself, on
        // a light one nothing lighter than the ground.
        const double lightest = lightestIn(image, line);
        // With a dark ground of lightness 0.15 and dimmed text of 0.60 the limit is 0.62, so a
        // white copy of lightness 1 fails. The 0.02 allows for rounding when colours are blended.
        QVERIFY2(lightest <= std::max(dimmed.lightnessF(), ground.lightnessF()) + 0.02,
                 qPrintable(u"a copy of lightness %1 is drawn beside the text"_s.arg(lightest)));
    }

    // A menu opened over the window shows where it ends: its edge stands 3:1 out of the window.
    void aMenuShowsItsEdge_data() { addModes(); }

    void aMenuShowsItsEdge()
    {
        QFETCH(bool, dark);
        test::useDesktopStyle(dark);
        QMenu menu;
        menu.addAction(u"Open Korvane"_s);
        menu.addAction(u"Quit Korvane"_s);
        const QImage image = rendered(menu);
        const QColor window = QApplication::palette().color(QPalette::Window);
        // Only the outermost column is read, 4 rows at mid-height, so the edge has to be on the
        // menu's very border. It is compared with the window's colour, because that is what lies
        // beyond it when the menu is open.
        const double edge = test::strongestContrast(image, QRect(0, image.height() / 2 - 2, 1, 4), window);
        QVERIFY2(edge >= Theme::kControlContrast, qPrintable(u"the menu's edge reads %1:1"_s.arg(edge, 0, 'f', 2)));
    }

    // The line between a menu's groups stands 3:1 out of the menu.
    void aMenuDividerStandsOut_data() { addModes(); }

    void aMenuDividerStandsOut()
    {
        QFETCH(bool, dark);
        test::useDesktopStyle(dark);
        QMenu menu;
        menu.addAction(u"Open Korvane"_s);
        QAction* divider = menu.addSeparator();
        menu.addAction(u"Quit Korvane"_s);
        const QImage image = rendered(menu);
        const QRect line = menu.actionGeometry(divider);
        // The separator's area is taller than the line drawn in it, so its top row shows the
        // menu's own ground.
        const QColor ground = image.pixelColor(line.center().x(), line.top());
        const double ratio = test::strongestContrast(image, line, ground);
        QVERIFY2(ratio >= Theme::kControlContrast, qPrintable(u"the divider reads %1:1"_s.arg(ratio, 0, 'f', 2)));
    }

    // A long list's scroll bar: its handle stands 3:1 out of the groove it moves in and of the window.
    void aScrollBarsHandleStandsOutOfItsGroove_data() { addModes(); }

    void aScrollBarsHandleStandsOutOfItsGroove()
    {
        QFETCH(bool, dark);
        test::useDesktopStyle(dark);
        QListWidget list;
        // 200 rows cannot fit in a height of 300, so the list needs its vertical bar. The list has
        // to be shown for the bar to get its range and its place.
        for (int row = 0; row < 200; ++row) {
            list.addItem(u"Row %1"_s.arg(row));
        }
        list.resize(240, 300);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list, korvane::test::kUnhurriedWaitMs));
        QScrollBar* bar = list.verticalScrollBar();
        QVERIFY(bar->isVisible());
        // A scroll bar's own initStyleOption is protected, so the option is filled by hand. Range,
        // value and page step all enter into the size and place of the handle; one left out would
        // put the sampled point somewhere else.
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = Qt::Vertical;
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.sliderValue = bar->value();
        option.pageStep = bar->pageStep();
        option.singleStep = bar->singleStep();
        option.subControls = QStyle::SC_All;
        const QRect handle =
            bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
        const QImage image = bar->grab().toImage();
        const QColor middle = image.pixelColor(handle.center());
        // The groove below the handle, halfway down what is left of it.
        const QColor groove = image.pixelColor(handle.center().x(), (handle.bottom() + bar->height()) / 2);
        const QColor window = QApplication::palette().color(QPalette::Window);
        QVERIFY2(Theme::contrast(middle, groove) >= Theme::kControlContrast &&
                     Theme::contrast(middle, window) >= Theme::kControlContrast,
                 qPrintable(u"the handle %1 on the groove %2 in the window %3"_s.arg(middle.name(), groove.name(),
                                                                                     window.name())));
    }

    // A detail window with two tabs: nothing under its tabs is drawn lighter than the text, as the
    // default light shades of a dark palette that sets only the main roles would draw it.
    void theTabsOfADetailWindowDrawNoWhiteLineInDark()
    {
        test::useDesktopStyle(true);
        DetailWindows windows(*m_harness->context);
        // The second app is opened as a tab of the first one's window. The check that there is one
        // window matters, as two windows with one app each might show no tab bar to measure.
        windows.open(AppRef{77, "us", Platform::iphone, "Weather"}, AppWindows::Placement::newWindow);
        windows.open(AppRef{88, "us", Platform::iphone, "Maps"}, AppWindows::Placement::newTab);
        QCOMPARE(windows.windows().size(), 1u);
        AppDetailWindow* window = windows.windows().front();
        window->resize(800, 600);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window, korvane::test::kUnhurriedWaitMs));
        QTabBar* bar = window->tabs().tabBar();
        QVERIFY(bar->isVisible());
        const QImage image = window->grab().toImage();
        const QColor text = QApplication::palette().color(QPalette::WindowText);
        // From the tabs' lower edge down a few pixels, across the whole window.
        const int below = bar->mapTo(window, QPoint(0, bar->height())).y();
        for (int y = below - 2; y <= below + 2; ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                QVERIFY2(pixel.lightnessF() <= text.lightnessF(),
                         qPrintable(u"%1 at %2,%3 under the tabs"_s.arg(pixel.name()).arg(x).arg(y)));
            }
        }
    }

    // A menu's section title (the tray's "Price Drops") stands in line with the items' texts, clear of
    // the menu's edge.
    void aMenuSectionLinesUpWithItsItems()
    {
        test::useDesktopStyle(false);
        QMenu menu;
        QAction* section = menu.addSection(u"Price Drops"_s);
        QAction* item = menu.addAction(u"Tidepool Budget"_s);
        const QImage image = rendered(menu);
        const QRect itemArea = menu.actionGeometry(item);
        const QColor ground = image.pixelColor(itemArea.left() + 3, itemArea.center().y());
        // Where the pixels inside `area` stand out from the ground, leaving out lines drawn across
        // it (the menu's edge).
        const auto inked = [&](const QRect& area) {
            QRect box;
            for (int y = area.top(); y <= area.bottom(); ++y) {
                QRect row;
                for (int x = area.left() + 2; x <= area.right() - 2; ++x) {
                    if (Theme::contrast(image.pixelColor(x, y), ground) >= 1.5) {
                        row |= QRect(x, y, 1, 1);
                    }
                }
                // A row's box is kept only if it is clearly narrower than the area. In an area 160
                // wide, 156 columns are read; a line across fills all of them and is dropped, as
                // only boxes under 154 wide count. A row without ink is a null box and changes
                // nothing.
                box |= row.width() < area.width() - 6 ? row : QRect();
            }
            return box;
        };
        const QRect title = inked(menu.actionGeometry(section));
        const QRect text = inked(menu.actionGeometry(item));
        // An empty box has its left at 0, so two texts that were not found would otherwise count
        // as lined up.
        QVERIFY(!title.isEmpty() && !text.isEmpty());
        // Two pixels of play allow for the different shapes of the first letters: starts at 28 and
        // 30 pass, 28 and 31 do not.
        QVERIFY2(std::abs(title.left() - text.left()) <= 2,
                 qPrintable(u"the title starts at %1, the item's text at %2"_s.arg(title.left()).arg(text.left())));
        QVERIFY2(title.top() - menu.actionGeometry(section).top() >= 3,
                 qPrintable(u"the title is %1 px below the menu's top"_s.arg(title.top())));
    }

    // A page's bar mixes push and tool buttons: they are one height, and each shows its edge 3:1 out
    // of the window.
    void theBarsButtonsAreOneHeightWithAVisibleEdge_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<SidebarItem>("destination");
        for (const bool dark : {false, true}) {
            for (const SidebarItem item : {SidebarItem::alerts, SidebarItem::myApps, SidebarItem::watchlist}) {
                QTest::addRow("%s, %s", dark ? "dark" : "light", qPrintable(Destinations::standard().row(item).title))
                    << dark << item;
            }
        }
    }

    void theBarsButtonsAreOneHeightWithAVisibleEdge()
    {
        QFETCH(bool, dark);
        QFETCH(SidebarItem, destination);
        test::useDesktopStyle(dark);
        // makePage's result is owned here, so each row gets a new page under its own scheme and
        // drops it at the end.
        const std::unique_ptr<Page> page(Destinations::standard().row(destination).makePage(*m_harness->context));
        page->resize(900, 600);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get(), korvane::test::kUnhurriedWaitMs));
        const QImage image = page->grab().toImage();
        const QColor window = page->palette().color(QPalette::Window);
        std::set<int> heights;
        // Only the page's direct children count as its bar; buttons inside lists or nested widgets
        // are left out. For a direct child, geometry() is also already in the picture's
        // coordinates.
        for (const QAbstractButton* button : page->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly)) {
            // Hidden buttons are not in the picture, and buttons without a text are outside what
            // is compared here.
            if (!button->isVisible() || button->text().isEmpty()) {
                continue;
            }
            heights.insert(button->height());
            const QRect edge(button->geometry().left(), button->geometry().center().y() - 2, 1, 4);
            const double ratio = test::strongestContrast(image, edge, window);
            QVERIFY2(ratio >= Theme::kControlContrast,
                     qPrintable(u"the edge of \"%1\" reads %2:1"_s.arg(button->text()).arg(ratio, 0, 'f', 2)));
        }
        // Checked before the number of heights, so that a page without such buttons fails with a
        // clear message and not with an empty list of heights.
        QVERIFY2(!heights.empty(), "the bar shows no named button");
        QStringList shown;
        for (const int height : heights) {
            shown << QString::number(height);
        }
        // The set keeps each height once: buttons of 28, 28 and 30 leave two entries, and the
        // message reads "28, 30".
        QVERIFY2(heights.size() == 1, qPrintable(u"the bar's buttons are %1 px high"_s.arg(shown.join(u", "_s))));
    }

    // The action a view leads to is filled with the accent, its name readable on it.
    void theProminentActionIsFilledWithTheAccent_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("action");
        for (const bool dark : {false, true}) {
            for (const QString& action : {u"Move"_s, u"Continue"_s}) {
                QTest::addRow("%s, %s", dark ? "dark" : "light", qPrintable(action)) << dark << action;
            }
        }
    }

    void theProminentActionIsFilledWithTheAccent()
    {
        QFETCH(bool, dark);
        QFETCH(QString, action);
        test::useDesktopStyle(dark);
        WatchedApp entry(test::appRecord(9, "Notes", 2.99), Platform::iphone, "us");
        std::unique_ptr<QWidget> view;
        // The sheet needs a target other than the app's own "us" before its button is tested,
        // since the button has to be enabled to wear the accent. The other view has nothing to
        // set.
        if (action == u"Move"_s) {
            auto sheet = std::make_unique<MoveStorefrontSheet>(entry, *m_harness->context);
            sheet->setTarget("gb");
            view = std::move(sheet);
        } else {
            view = std::make_unique<WhatsNewView>(*m_harness->context, [] {});
        }
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get(), korvane::test::kUnhurriedWaitMs));
        QPushButton* button = nullptr;
        for (QPushButton* candidate : view->findChildren<QPushButton*>()) {
            // Runs through all the buttons and keeps the last whose text is exactly the action's;
            // it stays null when there is none, which the check below reports.
            button = candidate->text() == action ? candidate : button;
        }
        QVERIFY(button != nullptr && button->isEnabled());
        const QImage image = view->grab().toImage();
        const QRect area(button->mapTo(view.get(), QPoint(0, 0)), button->size());
        // 4 pixels in from the left is past the button's edge and before its centred name.
        const QColor face = image.pixelColor(area.left() + 4, area.center().y());
        const QColor accent = button->palette().color(QPalette::Highlight);
        // Compared by ratio and not for equality, so a slight shading of the fill passes. A ratio
        // of 1 would be the same luminance.
        QVERIFY2(Theme::contrast(face, accent) < 1.1,
                 qPrintable(u"\"%1\" is drawn on %2, not the accent %3"_s.arg(action, face.name(), accent.name())));
        // The 4 pixels taken off each side keep the button's edge out of the measure, which could
        // otherwise stand out more than the name.
        const double name = test::strongestContrast(image, area.adjusted(4, 4, -4, -4), face);
        QVERIFY2(name >= Theme::kTextContrast, qPrintable(u"its name reads %1:1"_s.arg(name, 0, 'f', 2)));
    }

    // The warning triangle before the move sheet's refusal: its "!", stem and dot, stands 3:1 out of
    // the orange triangle.
    void theMoveRefusalsWarningMarkReadsOnItsTriangle_data() { addModes(); }

    void theMoveRefusalsWarningMarkReadsOnItsTriangle()
    {
        QFETCH(bool, dark);
        test::useDesktopStyle(dark);
        // The symbol appears only with a refusal, so the whole move is played through; a null
        // sheet means the refusal did not come in time.
        const std::unique_ptr<MoveStorefrontSheet> sheet = refusedMove();
        QVERIFY2(sheet, "no error was shown");
        auto* symbol = sheet->findChild<QLabel*>(u"moveErrorSymbol"_s);
        QVERIFY(symbol);
        const QImage image = symbol->grab().toImage();
        // The 12 pixel square the symbol is drawn in, at the label's left and centred in its
        // height: in a picture 16 high it starts at row 2.
        const QRectF square(0, (image.height() - 12) / 2.0, 12, 12);
        const QColor orange = Theme::orange(symbol->palette());
        // Stem and dot are given in the symbol's own units, which symbolPart turns into pixels of
        // the square. They are measured apart because the strongest pixel of the whole mark would
        // hide a lost dot behind a readable stem.
        const std::pair<const char*, QRectF> marks[] = {{"stem", QRectF(10.5, 9, 3, 4)},
                                                        {"dot", QRectF(10.5, 16, 3, 2)}};
        for (const auto& [part, units] : marks) {
            const double ratio = test::strongestContrast(image, test::symbolPart(square, units), orange);
            QVERIFY2(ratio >= Theme::kControlContrast,
                     qPrintable(u"the \"!\"'s %1 reads %2:1"_s.arg(QLatin1String(part)).arg(ratio, 0, 'f', 2)));
        }
    }

    // The rows of a list that are no items (rows without flags: History's day headings, Saved
    // Searches' headings and note) read as the list's text, though the view gives them the disabled
    // colours.
    void theRowsThatAreNoItemsReadOnTheirList_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<SidebarItem>("page");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("row");
        // In order: the row's name, the page, the object name of its list, and the words the
        // wanted line begins with.
        const std::tuple<const char*, SidebarItem, QString, QString> rows[] = {
            {"History's day heading", SidebarItem::history, u"historyList"_s, u"Today"_s},
            {"Saved Searches' heading", SidebarItem::savedSearches, u"savedSearchesList"_s, u"Suggested"_s},
            {"Saved Searches' note", SidebarItem::savedSearches, u"savedSearchesList"_s, u"Run a search"_s},
        };
        for (const bool dark : {false, true}) {
            for (const auto& [name, page, list, row] : rows) {
                QTest::addRow("%s, %s", dark ? "dark" : "light", name) << dark << page << list << row;
            }
        }
    }

    void theRowsThatAreNoItemsReadOnTheirList()
    {
        QFETCH(bool, dark);
        QFETCH(SidebarItem, page);
        QFETCH(QString, list);
        QFETCH(QString, row);
        test::useDesktopStyle(dark);
        // A store of its own, apart from the shared harness, so that History holds just the app
        // inserted here.
        const std::unique_ptr<test::PageHarness> harness = test::PageHarness::fresh("no-item-rows");
        CachedApp viewed;
        viewed.trackId = 7;
        viewed.country = "us";
        viewed.name = "Notes";
        // Viewed now, so that History files the app under "Today", the heading the first row looks
        // for. It is saved before the page is made, so the page finds it on its first load.
        viewed.lastViewedAt = Date::now();
        harness->store->mainContext().insert(viewed);
        harness->store->mainContext().save();
        const std::unique_ptr<Page> shown(Destinations::standard().row(page).makePage(*harness->context));
        shown->resize(800, 600);
        shown->show();
        shown->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(shown.get(), test::kUnhurriedWaitMs));
        auto* view = shown->findChild<QListView*>(list);
        QVERIFY(view != nullptr);
        QModelIndex at;
        // The page may fill its list after it is shown, so the row is looked for again until it
        // turns up. The index found is then used for the flags and the picture, and is good only
        // as long as the model keeps its rows.
        QTRY_VERIFY((at = rowStarting(*view->model(), row)).isValid());
        // One of the class: a row the view paints as it paints a disabled one.
        QVERIFY(!view->model()->flags(at).testFlag(Qt::ItemIsEnabled));
        // A function rather than one value, so that each try grabs the row afresh. The picture is
        // just that row, hence its commonest colour is the ground of its text.
        const auto read = [view, at] {
            const QImage drawn = view->viewport()->grab(view->visualRect(at)).toImage();
            return test::strongestContrast(drawn, drawn.rect(), commonestColour(drawn));
        };
        const double ratio = test::readUntil(read, [](double reading) { return reading >= Theme::kTextContrast; });
        QVERIFY2(ratio >= Theme::kTextContrast, qPrintable(u"\"%1\" reads %2:1"_s.arg(row).arg(ratio, 0, 'f', 2)));
    }

private:
    // The move sheet refusing a storefront the app is watched in already, once it says so.
    std::unique_ptr<MoveStorefrontSheet> refusedMove()
    {
        ModelContext& store = m_harness->store->mainContext();
        // The store is shared by all the tests of a run and this method is called for several
        // rows, so watched apps left by an earlier call are removed first.
        for (const WatchedApp& old : store.fetch<WatchedApp>()) {
            store.remove(old);
        }
        WatchedApp entry(test::appRecord(7, "Notes", 4.99), Platform::iphone, "us");
        store.insert(entry);
        // The same track id 7, already watched in "gb": this is what the move from "us" to "gb"
        // runs into.
        WatchedApp there(test::appRecord(7, "Notes", 3.99), Platform::iphone, "gb");
        store.insert(there);
        store.save();
        auto sheet = std::make_unique<MoveStorefrontSheet>(entry, *m_harness->context);
        sheet->show();
        sheet->setTarget("gb");
        sheet->move();
        // Waiting runs the event loop, which lets the move finish. Both conditions are needed, as
        // an error text alone could show while the sheet is still at work. After a time-out the
        // caller gets null and has to check for it.
        if (!QTest::qWaitFor([&sheet] { return !sheet->isMoving() && !sheet->errorMessage().isEmpty(); })) {
            return nullptr;
        }
        return sheet;
    }

    TintedTextReading moveSheetError()
    {
        const std::unique_ptr<MoveStorefrontSheet> sheet = refusedMove();
        if (!sheet) {
            return {1, u"no error was shown"_s};
        }
        auto* error = sheet->findChild<QLabel*>(u"moveError"_s);
        const QImage image = sheet->grab().toImage();
        const QRect area(error->mapTo(sheet.get(), QPoint(0, 0)), error->size());
        // The last pixel of the label's area, below and after the end of its text, shows the
        // ground the error is drawn on.
        const QColor ground = image.pixelColor(area.bottomRight());
        return {test::strongestContrast(image, area, ground), u"the error \"%1\""_s.arg(error->text())};
    }

    // The Watchlist page as the application makes it, once its status line shows.
    TintedTextReading pageSubtitle()
    {
        const std::unique_ptr<Page> page(
            Destinations::standard().row(SidebarItem::watchlist).makePage(*m_harness->context));
        page->resize(720, 480);
        page->show();
        auto* subtitle = page->findChild<QLabel*>(u"subtitle"_s);
        // The null test comes first, since the waiting function reads the label. The status line
        // is filled once the page has its data, so an empty one is waited for.
        if (subtitle == nullptr || !QTest::qWaitFor([subtitle] { return !subtitle->text().isEmpty(); })) {
            return {1, u"no subtitle was shown"_s};
        }
        return drawnReading(*page, subtitle);
    }

    // The least of the text levels, as the Search page draws its hint under the field.
    TintedTextReading searchHint()
    {
        const std::unique_ptr<Page> page(
            Destinations::standard().row(SidebarItem::search).makePage(*m_harness->context));
        page->resize(720, 480);
        page->show();
        return drawnReading(*page, page->findChild<QLabel*>(u"searchHint"_s));
    }

    TintedTextReading moveSheetExplanation()
    {
        WatchedApp entry(test::appRecord(8, "Weather", 1.99), Platform::iphone, "us");
        MoveStorefrontSheet sheet(entry, *m_harness->context);
        sheet.show();
        sheet.setTarget("gb");
        return drawnReading(sheet, sheet.findChild<QLabel*>(u"moveExplanation"_s));
    }

    TintedTextReading addAppsReading(const QString& text)
    {
        AddAppsSheet sheet(*m_harness->context, AddDestination::watchlist(), {});
        sheet.resize(AddAppsSheet::kSize);
        sheet.show();
        // Only the end of the row's text is looked at: "add apps footer" reads the footer, and
        // anything else reads the subtitle.
        return drawnReading(
            sheet, sheet.findChild<QLabel*>(text.endsWith(u"footer"_s) ? u"sheetFooter"_s : u"sheetSubtitle"_s));
    }

    // The Deals page's note that the list is another storefront's, on its card.
    TintedTextReading borrowedBanner()
    {
        QWidget window;
        auto* banner = new BorrowedBanner(&window);
        banner->setText(u"No deals in Germany yet. Showing deals from United States."_s);
        banner->resize(480, banner->sizeHint().height());
        // The window is 20 pixels wider and higher than the banner, which is moved to 10, 10, so
        // the card has window colour on every side. The banner belongs to the window and goes with
        // it.
        window.resize(500, banner->height() + 20);
        banner->move(10, 10);
        window.show();
        const QLabel* note = nullptr;
        for (const QLabel* label : banner->findChildren<QLabel*>()) {
            // Keeps the last label that has a text, passing over those that hold only a symbol. If
            // none has, note stays null and drawnReading gives a failing reading.
            note = label->text().isEmpty() ? note : label;
        }
        return drawnReading(window, note);
    }

    // The My Apps list: the banner over an app whose store has a newer version.
    TintedTextReading myAppsReading(const QString& text)
    {
        MyAppsModel model(m_harness->context->images);
        MyAppsRow row;
        row.app = ownedWithUpdate();
        // The heading becomes row 0, the banner, and the app row 1, its card.
        model.setRows(u"1 app can be updated"_s, {row});
        auto* list = new QListView;
        list->setModel(&model);
        list->setItemDelegate(new MyAppsRowDelegate(list));
        // Declared after the model, so the inset is destroyed first and the view does not outlive
        // the model it shows.
        const std::unique_ptr<QWidget> inset(RecordListLayout::insetList(*list, u"My Apps"_s));
        const QImage image = drawnList(*inset, *list);
        const QColor orange = Theme::orange(list->palette());
        // A row's rectangle includes the space the delegate leaves below it. Taking that off puts
        // the centre on what is drawn, not on the card and its gap together.
        const QRect banner = list->visualRect(model.index(0, 0)).adjusted(0, 0, 0, -MyAppsRowDelegate::kSpacing);
        if (text == u"update banner"_s) {
            const QColor wash = image.pixelColor(banner.left() + 4, banner.center().y());
            return {strongestOfHue(image, banner, wash, orange), u"the banner"_s};
        }
        const QRect card = list->visualRect(model.index(1, 0)).adjusted(0, 0, 0, -MyAppsRowDelegate::kSpacing);
        const QColor face = image.pixelColor(card.left() + 4, card.center().y());
        const QRect upperHalf(card.left(), card.top(), card.width(), card.height() / 2);
        if (text == u"update version"_s) {
            // The badge has the same hue as the version, but stands in the leading half. Searching
            // only the trailing half keeps it out of this reading.
            const QRect trailingHalf(card.center().x(), card.top(), card.width() / 2, card.height() / 2);
            return {strongestOfHue(image, trailingHalf, face, orange), u"the version \"0.9 → 2.0\""_s};
        }
        // White on the capsule, measured on its lighter end, clear of the rounded ends; the search
        // keeps clear of the card's orange edge.
        const QRect capsule = hueBox(image, upperHalf.adjusted(4, 4, -card.width() / 2, 0), orange);
        if (capsule.isEmpty()) {
            return {1, u"no UPDATE badge"_s};
        }
        const QColor fill = image.pixelColor(capsule.left() + 2, capsule.center().y());
        // Half the height is the radius of the capsule's ends: one 16 high loses 8 pixels on each
        // side. The corners outside the curve show the card, which would otherwise count as a
        // contrast with the fill.
        const int round = capsule.height() / 2;
        return {test::strongestContrast(image, capsule.adjusted(round, 0, -round, 0), fill), u"the UPDATE badge"_s};
    }

    // The Deals list: a gone-free app under its heading, and a price drop.
    TintedTextReading dealsReading(const QString& text)
    {
        DealsModel model(m_harness->context->images);
        // Gives four rows: the "Gone Free" heading at 0, the free app at 1, the heading of the
        // price drops at 2 and the app that dropped to 0.59 at 3.
        model.setSections({dealOf(21, 2.99, 0)}, {dealOf(22, 0.99, 0.59)});
        auto* list = new QListView;
        list->setModel(&model);
        list->setItemDelegate(new DealRowDelegate(list));
        const std::unique_ptr<QWidget> inset(RecordListLayout::insetList(*list, u"Deals"_s));
        const QImage image = drawnList(*inset, *list);
        const QColor green = Theme::green(list->palette());
        // The list's corner, clear of the rows' contents. The heading and the price are measured
        // on it, whereas the badge has a wash of its own.
        const QColor ground = image.pixelColor(1, 1);
        if (text == u"gone free heading"_s) {
            return {strongestOfHue(image, list->visualRect(model.index(0, 0)), ground, green), u"\"Gone Free\""_s};
        }
        // From the trailing edge of the price drop's row: the badge's text, then the price.
        const QRect row = list->visualRect(model.index(3, 0)).adjusted(0, 0, 0, -DealRowDelegate::kSpacing);
        // The gap of 8 columns is wider than the space between the letters of one text and
        // narrower than that between the price and the badge, so each comes out as one run.
        const auto runs = hueRunsFromTrailing(image, row, green, 8);
        if (runs.size() < 2) {
            return {1, u"the badge and the price were not found"_s};
        }
        if (text == u"discount badge"_s) {
            // Three columns after the last green one is still inside the badge, between its text
            // and its end, where only the wash is drawn.
            const QColor wash = image.pixelColor(runs[0].second + 3, row.center().y());
            // Both ends of a run belong to it, so the width needs the 1 added: columns 560 to 590
            // are 31 wide.
            const QRect badge(runs[0].first, row.top(), runs[0].second - runs[0].first + 1, row.height());
            return {strongestOfHue(image, badge, wash, green), u"the badge \"−40%\""_s};
        }
        const QRect price(runs[1].first, row.top(), runs[1].second - runs[1].first + 1, row.height());
        return {strongestOfHue(image, price, ground, green), u"the price \"$0.59\""_s};
    }
};

KORVANE_QTEST_MAIN(PaletteContrastTest)
#include "PaletteContrastTest.moc"
