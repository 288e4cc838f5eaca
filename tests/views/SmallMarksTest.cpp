#include "app/SharedClients.h"
#include "components/AppResultsView.h"
#include "components/AppStyle.h"
#include "components/CapsuleBadge.h"
#include "components/Contrast.h"
#include "components/FilterBar.h"
#include "components/FilterForm.h"
#include "components/MaintenanceBadge.h"
#include "components/MaintenanceLegendDot.h"
#include "components/Popover.h"
#include "components/Theme.h"
#include "models/AppEnrichment.h"
#include "models/ChartSnapshot.h"
#include "platform/ModelContext.h"
#include "platform/Store.h"
#include "services/DataStore.h"
#include "support/AppRecord.h"
#include "support/DesktopPalettes.h"
#include "support/FakeStore.h"
#include "support/PageHarness.h"
#include "support/QtTestMain.h"
#include "support/ReadUntil.h"
#include "views/compare/ComparePage.h"
#include "views/compare/CompareTable.h"
#include "views/deals/DealsPage.h"
#include "views/detail/AppDetailState.h"
#include "views/detail/sections/DetailHeader.h"
#include "views/detail/sections/InformationSection.h"
#include "views/myapps/MyAppsFilterBar.h"
#include "views/myapps/MyAppsPage.h"
#include "views/search/QuickSearchPalette.h"
#include "views/search/SearchDependencies.h"
#include "views/search/SearchPage.h"
#include "views/settings/SettingsView.h"
#include "views/shell/Destinations.h"
#include "views/shell/Page.h"

#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QStyleFactory>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

using namespace korvane;
using namespace Qt::StringLiterals;

namespace {

// What the test reads off a drawn mark: how far its strongest pixel stands out of the ground it is drawn
// on, and what is wrong with its shape (empty when nothing is).
struct MarkReading
{
    double contrast = 1;
    QString fault;
};

// A dot of the maintenance legend: its colour, and how far its strongest pixel stands out of the ground.
struct LegendDotReading
{
    QColor fill;
    double contrast = 1;
};

// At 1×, the least a cross spans, in pixels, to read as a cross rather than a speck or a dot.
constexpr int kLegibleCross = 5;

double contrastAt(const QImage& image, QPoint at, const QColor& ground)
{
    return image.rect().contains(at) ? Theme::contrast(image.pixelColor(at), ground) : 1;
}

// The commonest colour inside `area` that stands `apart` from `ground`: the face of a filled symbol.
QColor commonestApartFrom(const QImage& image, const QRect& area, const QColor& ground, double apart = 1.3)
{
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (Theme::contrast(image.pixelColor(x, y), ground) >= apart) {
                ++counts[image.pixel(x, y)];
            }
        }
    }
    if (counts.empty()) {
        return {};
    }
    return QColor::fromRgb(std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                               return a.second < b.second;
                           })->first);
}

// A cross drawn on a filled disc (or seal) inside `area`, whose corner shows the ground: the disc is
// the commonest colour apart from that ground, the cross the pixels inside the disc that stand 3:1 out
// of it, as a mark must to be seen. A cross reads when it spans enough pixels, reaches out along both
// diagonals and leaves the disc showing between its arms (no pixel there even 2:1 out of it).
MarkReading crossOnDisc(const QImage& image, const QRect& area)
{
    const QRect inside = area & image.rect();
    const QColor disc = commonestApartFrom(image, inside, image.pixelColor(inside.topLeft()));
    if (!disc.isValid()) {
        return {1, u"no disc is drawn"_s};
    }
    QRect discBox;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            discBox |= Theme::contrast(image.pixelColor(x, y), disc) < 1.15 ? QRect(x, y, 1, 1) : QRect();
        }
    }
    const QPointF centre(discBox.left() + discBox.width() / 2.0, discBox.top() + discBox.height() / 2.0);
    const double reach = 0.8 * std::min(discBox.width(), discBox.height()) / 2.0;
    MarkReading reading;
    QRect cross;
    for (int y = discBox.top(); y <= discBox.bottom(); ++y) {
        for (int x = discBox.left(); x <= discBox.right(); ++x) {
            if (QLineF(centre, QPointF(x + 0.5, y + 0.5)).length() > reach) {
                continue;
            }
            const double apart = Theme::contrast(image.pixelColor(x, y), disc);
            reading.contrast = std::max(reading.contrast, apart);
            cross |= apart >= Theme::kControlContrast ? QRect(x, y, 1, 1) : QRect();
        }
    }
    if (cross.width() < kLegibleCross || cross.height() < kLegibleCross) {
        reading.fault = u"the cross is a %1×%2 px speck"_s.arg(cross.width()).arg(cross.height());
        return reading;
    }
    const QPointF middle(cross.left() + cross.width() / 2.0, cross.top() + cross.height() / 2.0);
    const double out = (std::min(cross.width(), cross.height()) - 1) / 2.0;
    const auto pixel = [&](double dx, double dy) {
        return QPoint(static_cast<int>(std::floor(middle.x() + dx)), static_cast<int>(std::floor(middle.y() + dy)));
    };
    for (const auto& [dx, dy] : {std::pair{-1, -1}, {1, -1}, {-1, 1}, {1, 1}}) {
        const QPoint end = pixel(dx * out, dy * out);
        bool arm = false;
        for (int y = end.y() - 1; y <= end.y() + 1; ++y) {
            for (int x = end.x() - 1; x <= end.x() + 1; ++x) {
                arm = arm || contrastAt(image, QPoint(x, y), disc) >= Theme::kControlContrast;
            }
        }
        if (!arm) {
            reading.fault = u"no arm reaches toward %1,%2"_s.arg(dx).arg(dy);
            return reading;
        }
    }
    for (const auto& [dx, dy] : {std::pair{0, -1}, {0, 1}, {-1, 0}, {1, 0}}) {
        if (contrastAt(image, pixel(dx * out, dy * out), disc) >= 2) {
            reading.fault =
                u"the cross is filled in between its arms: a %1×%2 px blot"_s.arg(cross.width()).arg(cross.height());
            return reading;
        }
    }
    return reading;
}

// A white symbol on a tinted dot inside `area`: how far it stands out of the dot's fill, and whether
// enough of it does to be made out. The fill is read in the band between the symbol and the ring round
// the dot's edge: the colour of middle lightness there, which a few pixels of the symbol reaching into
// the band do not move.
MarkReading symbolOnDot(const QImage& image, const QRect& area)
{
    const QRect inside = area & image.rect();
    const QPointF centre = QRectF(inside).center();
    const double radius = std::min(inside.width(), inside.height()) / 2.0;
    const auto outward = [&](int x, int y) {
        return QLineF(centre, QPointF(x + 0.5, y + 0.5)).length() / radius;
    };
    std::vector<QColor> band;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (outward(x, y) >= 0.55 && outward(x, y) <= 0.72) {
                band.push_back(image.pixelColor(x, y));
            }
        }
    }
    if (band.empty()) {
        return {1, u"no dot is drawn"_s};
    }
    std::sort(band.begin(), band.end(), [](const QColor& a, const QColor& b) {
        return Theme::contrast(a, Qt::black) < Theme::contrast(b, Qt::black);
    });
    const QColor dot = band[band.size() / 2];
    MarkReading reading;
    int strong = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (outward(x, y) <= 0.7) {
                const double apart = Theme::contrast(image.pixelColor(x, y), dot);
                reading.contrast = std::max(reading.contrast, apart);
                strong += apart >= Theme::kControlContrast ? 1 : 0;
            }
        }
    }
    constexpr int kLegibleSymbol = 8;
    if (strong < kLegibleSymbol) {
        reading.fault = u"only %1 of its pixels stand 3:1 out of the dot (%2)"_s.arg(strong).arg(dot.name());
    }
    return reading;
}

// Text or a line symbol inside `area` on the face at `face`: its strongest pixel against that face.
MarkReading onFace(const QImage& image, const QRect& area, QPoint face)
{
    const QColor ground = image.pixelColor(face);
    double strongest = 1;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            strongest = std::max(strongest, Theme::contrast(image.pixelColor(x, y), ground));
        }
    }
    return {strongest, {}};
}

// A filter chip's remove mark inside `area` is drawn in the secondary level: its disc is that level over
// the ground the area's corner shows.
MarkReading inSecondaryLevel(MarkReading reading, const QImage& image, const QRect& area, const QPalette& palette)
{
    const QColor ground = image.pixelColor(area.topLeft());
    const QColor disc = commonestApartFrom(image, area & image.rect(), ground);
    const QColor level = Theme::composed(Theme::secondary(palette), ground);
    if (reading.fault.isEmpty() && Theme::contrast(disc, level) > 1.1) {
        reading.fault = u"its disc is %1, not the secondary level %2"_s.arg(disc.name(), level.name());
    }
    return reading;
}

// Where the row draws its mark of that kind, if it draws one.
std::optional<QRectF> markArea(const AppResultsView& results, int row, ItemMarkArea::Mark mark)
{
    for (const ItemMarkArea& area : results.markAreas(row)) {
        if (area.mark == mark) {
            return area.rect;
        }
    }
    return std::nullopt;
}

QRect inWidget(const QWidget& part, const QWidget& whole)
{
    return {part.mapTo(&whole, QPoint(0, 0)), part.size()};
}

ITunesApp resultApp(std::int64_t id, const std::string& name, bool purchases, std::optional<bool> subscription,
                    std::optional<bool> unlock)
{
    ITunesApp app = test::appRecord(id, name, 2.99);
    app.formattedPrice = "$2.99";
    app.hasInAppPurchases = purchases;
    app.hasSubscription = subscription;
    app.hasUnlockPurchase = unlock;
    return app;
}

// A mark is made out when nothing is wrong with its shape and it stands 3:1 out of its ground.
bool readsAsMark(const MarkReading& reading)
{
    return reading.fault.isEmpty() && reading.contrast >= Theme::kControlContrast;
}

QString modeName(bool dark)
{
    return dark ? u"dark"_s : u"light"_s;
}

} // namespace

/// Every small mark, measured through the page that draws it, in the desktop's light and dark palettes
/// at 1×: the symbols drawn from the icon table at badge and chip sizes, the small texts on their pills
/// and the chosen state of a tab.
class SmallMarksTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::FakeStore> m_store;
    std::unique_ptr<test::PageHarness> m_harness;

    static void addModes(const QStringList& marks)
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("mark");
        for (const bool dark : {false, true}) {
            for (const QString& mark : marks) {
                QTest::addRow("%s, %s", qPrintable(modeName(dark)), qPrintable(mark)) << dark << mark;
            }
        }
    }

private slots:

    void initTestCase()
    {
        QApplication::setStyle(QStyleFactory::create(u"Fusion"_s));
        m_store = std::make_unique<test::FakeStore>();
        test::PageHarness::useStoreAt(m_store->baseUrl());
        m_harness = test::PageHarness::fresh("marks");
    }

    void cleanupTestCase()
    {
        m_harness.reset();
        m_store.reset();
    }

    // The one way to clear a single criterion: its cross stands 3:1 out of its disc and keeps its shape,
    // on a chip's disc of the secondary level.
    void theRemoveCrossesReadAsCrosses_data()
    {
        addModes({u"search chip"_s, u"charts chip"_s, u"deals chip"_s, u"my apps chip"_s, u"compare remove"_s,
                  u"abandoned seal"_s});
    }

    void theRemoveCrossesReadAsCrosses()
    {
        QFETCH(bool, dark);
        QFETCH(QString, mark);
        test::useDesktopStyle(dark);
        const MarkReading reading = test::readUntil(
            [&] {
                return mark.endsWith(u"chip"_s)      ? filterChipCross(mark)
                       : mark == u"compare remove"_s ? compareRemoveCross()
                                                     : abandonedSealCross();
            },
            readsAsMark);
        QVERIFY2(reading.fault.isEmpty(), qPrintable(mark + u": "_s + reading.fault));
        QVERIFY2(reading.contrast >= Theme::kControlContrast,
                 qPrintable(u"%1: the cross stands %2:1 out of its disc"_s.arg(mark).arg(reading.contrast, 0, 'f', 2)));
    }

    // The symbols inside the purchase dots of a list row stand 3:1 out of their dots, with enough of them
    // doing so to be made out.
    void thePurchaseDotsSymbolsRead_data() { addModes({u"unlock"_s, u"extras"_s, u"subscription"_s}); }

    void thePurchaseDotsSymbolsRead()
    {
        QFETCH(bool, dark);
        QFETCH(QString, mark);
        test::useDesktopStyle(dark);
        const auto results = shownResults(
            ResultsLayout::list, {resultApp(1, "Unlock", true, false, true), resultApp(2, "Extras", true, false, false),
                                  resultApp(3, "Subscription", true, true, std::nullopt)});
        QVERIFY(results != nullptr);
        const int row = mark == u"unlock"_s ? 0 : mark == u"extras"_s ? 1 : 2;
        const MarkReading reading = test::readUntil(
            [&] {
                const std::optional<QRectF> dot = markArea(*results, row, ItemMarkArea::Mark::purchaseDot);
                return dot ? symbolOnDot(results->listView()->viewport()->grab().toImage(), dot->toAlignedRect())
                           : MarkReading{1, u"no purchase dot"_s};
            },
            readsAsMark);
        QVERIFY2(reading.fault.isEmpty(), qPrintable(mark + u": "_s + reading.fault));
        QVERIFY2(reading.contrast >= Theme::kControlContrast,
                 qPrintable(u"%1: the symbol stands %2:1 out of its dot"_s.arg(mark).arg(reading.contrast, 0, 'f', 2)));
    }

    // A chart's movement, an arrow before the places: the arrow reads as the number beside it does, in
    // a card's rank pill and in a list row.
    void theRankArrowsReadAsTheirNumbers_data() { addModes({u"pill up"_s, u"pill down"_s, u"row up"_s}); }

    void theRankArrowsReadAsTheirNumbers()
    {
        QFETCH(bool, dark);
        QFETCH(QString, mark);
        test::useDesktopStyle(dark);
        const auto results =
            shownResults(mark.startsWith(u"pill"_s) ? ResultsLayout::grid : ResultsLayout::list,
                         {resultApp(1, "Riser", false, false, false), resultApp(2, "Faller", false, false, false)},
                         {{1, RankChange::up(3)}, {2, RankChange::down(12)}});
        QVERIFY(results != nullptr);
        const MarkReading reading = test::readUntil(
            [&] {
                const std::optional<QRectF> change =
                    markArea(*results, mark.endsWith(u"down"_s) ? 1 : 0, ItemMarkArea::Mark::rankChange);
                if (!change) {
                    return MarkReading{1, u"no movement is shown"_s};
                }
                // The arrow: a square as tall as the number's font leads the mark; its corner shows the ground.
                constexpr double kArrowSide = 9;
                const QRect arrow =
                    QRectF(change->left(), change->center().y() - kArrowSide / 2, kArrowSide, kArrowSide)
                        .toAlignedRect();
                return onFace(results->listView()->viewport()->grab().toImage(), arrow, arrow.topLeft());
            },
            [](const MarkReading& arrow) { return arrow.fault.isEmpty() && arrow.contrast >= Theme::kTextContrast; });
        QVERIFY2(reading.fault.isEmpty(), qPrintable(mark + u": "_s + reading.fault));
        QVERIFY2(reading.contrast >= Theme::kTextContrast,
                 qPrintable(u"%1: the arrow reads %2:1"_s.arg(mark).arg(reading.contrast, 0, 'f', 2)));
    }

    // Small texts on their pills and caps read 4.5:1 on the pill as drawn.
    void smallTextsRead_data() { addModes({u"esc key cap"_s, u"device pill"_s, u"feature pill"_s, u"showcase NEW"_s}); }

    void smallTextsRead()
    {
        QFETCH(bool, dark);
        QFETCH(QString, mark);
        test::useDesktopStyle(dark);
        const std::vector<std::pair<QString, MarkReading>> readings = test::readUntil(
            [&] {
                return mark == u"esc key cap"_s    ? escapeKeyCap()
                       : mark == u"showcase NEW"_s ? showcaseNewBadge()
                                                   : platformPills(mark);
            },
            [](const std::vector<std::pair<QString, MarkReading>>& texts) {
                return !texts.empty() && std::all_of(texts.begin(), texts.end(), [](const auto& text) {
                    return text.second.contrast >= Theme::kTextContrast;
                });
            });
        QVERIFY2(!readings.empty(), qPrintable(mark + u": nothing to read"_s));
        for (const auto& [text, reading] : readings) {
            QVERIFY2(reading.contrast >= Theme::kTextContrast,
                     qPrintable(u"\"%1\" reads %2:1"_s.arg(text).arg(reading.contrast, 0, 'f', 2)));
        }
    }

    // The chosen Settings tab stands 3:1 apart from the others' face, not by the keyboard's ring alone.
    void theChosenSettingsTabStandsApart_data() { addModes({u"settings tabs"_s}); }

    void theChosenSettingsTabStandsApart()
    {
        QFETCH(bool, dark);
        test::useDesktopStyle(dark);
        SettingsView view(*m_harness->context);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view, korvane::test::kUnhurriedWaitMs));
        auto* tabs = view.findChild<QTabWidget*>();
        QVERIFY(tabs != nullptr);
        tabs->setCurrentIndex(1);
        tabs->setFocus();
        tabs->clearFocus();
        QTabBar* bar = tabs->tabBar();
        const double apart = test::readUntil(
            [bar] {
                const QImage drawn = bar->grab().toImage();
                const QRect chosen = bar->tabRect(1);
                // The face of the tabs not chosen: the commonest colour of one of them.
                const QColor others = commonestApartFrom(drawn, bar->tabRect(2), Qt::black, 1);
                // The chosen tab's pixels above and below the line of its label (its symbol and its
                // text, descenders too), across its width, against that face.
                double strongest = 1;
                const int line = std::max(bar->fontMetrics().height(), bar->iconSize().height()) + 2;
                const int labelTop = chosen.top() + (chosen.height() - line) / 2;
                for (int y = chosen.top(); y <= chosen.bottom(); ++y) {
                    if (y >= labelTop && y < labelTop + line) {
                        continue;
                    }
                    for (int x = chosen.left() + 4; x <= chosen.right() - 4; ++x) {
                        strongest = std::max(strongest, contrastAt(drawn, QPoint(x, y), others));
                    }
                }
                return strongest;
            },
            [](double strongest) { return strongest >= Theme::kControlContrast; });
        QVERIFY2(apart >= Theme::kControlContrast,
                 qPrintable(u"the chosen tab stands %1:1 apart from the others"_s.arg(apart, 0, 'f', 2)));
    }

    // The maintenance legend's four dots: the popover shows the colours the settings show, four hues
    // told apart at a glance, each dot standing 3:1 out of the ground around it in both places.
    void theLegendDotsAreTheSettingsColours_data() { addModes({u"legend"_s}); }

    void theLegendDotsAreTheSettingsColours()
    {
        QFETCH(bool, dark);
        test::useDesktopStyle(dark);
        const auto fourDotsStandOut = [](const std::vector<LegendDotReading>& dots) {
            return dots.size() == 4 && std::all_of(dots.begin(), dots.end(), [](const LegendDotReading& dot) {
                       return dot.contrast >= Theme::kControlContrast;
                   });
        };
        const std::vector<LegendDotReading> popover =
            test::readUntil([this] { return popoverLegendDots(); }, fourDotsStandOut);
        SettingsView view(*m_harness->context);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view, korvane::test::kUnhurriedWaitMs));
        view.findChild<QTabWidget*>()->setCurrentIndex(0);
        const std::vector<LegendDotReading> settings = test::readUntil(
            [&view] { return legendDotsIn(*view.findChild<QWidget*>(u"updateActivitySettings"_s)); }, fourDotsStandOut);
        QCOMPARE(popover.size(), std::size_t(4));
        QCOMPARE(settings.size(), std::size_t(4));
        const auto apart = [](const QColor& a, const QColor& b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
        };
        for (std::size_t i = 0; i < 4; ++i) {
            QVERIFY2(apart(popover[i].fill, settings[i].fill) <= 12,
                     qPrintable(u"dot %1 is %2 in the popover, %3 in the settings"_s.arg(i).arg(
                         popover[i].fill.name(), settings[i].fill.name())));
            if (i > 0) {
                QVERIFY2(apart(popover[i - 1].fill, popover[i].fill) >= 48,
                         qPrintable(u"dots %1 and %2 are near alike: %3 and %4"_s.arg(i - 1).arg(i).arg(
                             popover[i - 1].fill.name(), popover[i].fill.name())));
            }
            for (const auto& [place, dot] : {std::pair{u"popover"_s, popover[i]}, {u"settings"_s, settings[i]}}) {
                QVERIFY2(dot.contrast >= Theme::kControlContrast,
                         qPrintable(u"dot %1 in the %2 stands %3:1 out of its ground"_s.arg(i).arg(place).arg(
                             dot.contrast, 0, 'f', 2)));
            }
        }
    }

private:
    // A filter chip's remove mark, as the results pages and My Apps show it.
    MarkReading filterChipCross(const QString& mark)
    {
        if (mark == u"my apps chip"_s) {
            MyAppsPage page(*m_harness->context);
            page.resize(900, 600);
            page.show();
            page.filterBar().statusPicker()->setCurrentIndex(1);
            emit page.filterBar().statusPicker()->activated(1);
            if (!QTest::qWaitFor([&page] { return page.filterBar().chips().size() == 1; })) {
                return {1, u"no chip"_s};
            }
            QToolButton* chip = page.filterBar().chips().front();
            const QImage drawn = chip->grab().toImage();
            // The cross takes the trailing end of the chip, as tall as the chip is less its padding.
            const int side = chip->height() - 4;
            const QRect cross(chip->width() - 7 - side, 2, side, side);
            return inSecondaryLevel(crossOnDisc(drawn, cross), drawn, cross, chip->palette());
        }
        if (mark == u"charts chip"_s) {
            keepChartFromEarlierVisit();
        }
        const SidebarItem item = mark == u"search chip"_s   ? SidebarItem::search
                                 : mark == u"charts chip"_s ? SidebarItem::charts
                                                            : SidebarItem::deals;
        const std::unique_ptr<Page> page(Destinations::standard().row(item).makePage(*m_harness->context));
        page->resize(1000, 600);
        page->show();
        // Paid apps only, chosen in the filter form as a user does.
        FilterBar* bar = page->findChild<FilterBar*>();
        if (!QTest::qWaitFor([bar] { return bar->isVisible(); })) {
            return {1, u"no filter bar"_s};
        }
        bar->filtersButton()->click();
        if (bar->filterForm() == nullptr) {
            return {1, u"no filter form"_s};
        }
        bar->filterForm()->findChild<QWidget*>(u"price"_s)->findChildren<QToolButton*>().at(2)->click();
        bar->toggleFilterPopover();
        if (!QTest::qWaitFor(
                [bar] { return bar->chipWidgets().size() == 1 && bar->chipWidgets().front()->isVisible(); })) {
            return {1, u"no chip"_s};
        }
        auto* remove = bar->chipWidgets().front()->findChild<QToolButton*>();
        const QImage drawn = remove->grab().toImage();
        return inSecondaryLevel(crossOnDisc(drawn, remove->rect()), drawn, remove->rect(), remove->palette());
    }

    // The chart the Charts page opens on, as the store keeps it from an earlier visit: the page shows it,
    // and the filter bar over it, at once (the fake store has no newer one).
    void keepChartFromEarlierVisit()
    {
        DataStore& store = *m_harness->services->clients().dataStore;
        const AppState& state = m_harness->context->appState;
        store.recordApps({test::appRecord(7, "Charted")}, state.country());
        store.saveChartCache(chartKey(state.platform(), ChartType::topFree, state.country(), 0), {7});
    }

    MarkReading compareRemoveCross()
    {
        ITunesApp app = test::appRecord(1, "One", 0.99);
        app.formattedPrice = "$0.99";
        m_harness->context->appState.setCompareSelection({{app, Platform::iphone, "us"}});
        const std::unique_ptr<Page> page(
            Destinations::standard().row(SidebarItem::compare).makePage(*m_harness->context));
        page->resize(900, 600);
        page->show();
        auto* compare = qobject_cast<ComparePage*>(page.get());
        QToolButton* remove = nullptr;
        const bool shown = QTest::qWaitFor([&] {
            remove = compare->table() ? compare->table()->findChild<QToolButton*>(u"removeCompareEntry"_s) : nullptr;
            return remove != nullptr && remove->isVisible();
        });
        const MarkReading reading = shown ? crossOnDisc(page->grab().toImage(), inWidget(*remove, *page))
                                          : MarkReading{1, u"no remove button"_s};
        m_harness->context->appState.setCompareSelection({});
        return reading;
    }

    // The detail page's header for an app last updated four years ago: a "Likely abandoned" badge.
    std::unique_ptr<DetailHeader> abandonedHeader(AppDetailState*& state)
    {
        ITunesApp app = test::appRecord(5, "Dusty");
        state = new AppDetailState(app, std::string("us"), Platform::iphone, *m_harness->state, this);
        AppEnrichment enrichment;
        enrichment.versions = {VersionEntry{"1.0", Date::now().addingSeconds(-4 * 365 * 86400.0), std::nullopt}};
        state->setEnrichment(enrichment);
        auto header = std::make_unique<DetailHeader>(*state, *m_harness->context);
        header->resize(800, header->sizeHint().height());
        header->show();
        return header;
    }

    MarkReading abandonedSealCross()
    {
        AppDetailState* state = nullptr;
        const auto header = abandonedHeader(state);
        MaintenanceBadge* badge = header->maintenanceBadge();
        if (badge == nullptr || badge->text() != u"Likely abandoned"_s) {
            return {1, u"no \"Likely abandoned\" badge"_s};
        }
        const QImage drawn = badge->grab().toImage();
        // The seal leads the badge inside its padding, as tall as a line of its text.
        const int side = QFontMetrics(badge->font()).height();
        return crossOnDisc(drawn, QRect(8 - 1, (drawn.height() - side) / 2 - 1, side + 2, side + 2));
    }

    std::vector<LegendDotReading> popoverLegendDots()
    {
        AppDetailState* state = nullptr;
        const auto header = abandonedHeader(state);
        MaintenanceBadge* badge = header->maintenanceBadge();
        if (badge == nullptr) {
            return {};
        }
        badge->click();
        auto* popover = badge->findChild<Popover*>(u"maintenancePopover"_s);
        if (popover == nullptr || !QTest::qWaitForWindowExposed(popover, korvane::test::kUnhurriedWaitMs)) {
            return {};
        }
        std::vector<LegendDotReading> dots = legendDotsIn(*popover);
        popover->close();
        return dots;
    }

    // The legend's dots inside `whole`, top to bottom: each read at its middle for its colour, and at
    // its strongest pixel against the ground its corner shows.
    static std::vector<LegendDotReading> legendDotsIn(QWidget& whole)
    {
        const QImage drawn = whole.grab().toImage();
        std::vector<std::pair<int, LegendDotReading>> dots;
        for (MaintenanceLegendDot* dot : whole.findChildren<MaintenanceLegendDot*>()) {
            if (dot->isVisible()) {
                const QRect at = inWidget(*dot, whole);
                dots.emplace_back(at.top(), LegendDotReading{drawn.pixelColor(at.center()),
                                                             onFace(drawn, at, at.topLeft()).contrast});
            }
        }
        std::sort(dots.begin(), dots.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<LegendDotReading> readings;
        for (const auto& dot : dots) {
            readings.push_back(dot.second);
        }
        return readings;
    }

    std::vector<std::pair<QString, MarkReading>> escapeKeyCap()
    {
        QuickSearchPalette palette(
            m_harness->context->appState, searchDependencies(*m_harness->context), m_harness->context->images, [] {},
            [](const ITunesApp&) {}, 8);
        palette.show();
        if (!QTest::qWaitForWindowExposed(&palette, korvane::test::kUnhurriedWaitMs)) {
            return {};
        }
        auto* cap = palette.findChild<QLabel*>(u"escapeKeyCap"_s);
        const QImage drawn = palette.grab().toImage();
        const QRect area = inWidget(*cap, palette);
        return {{cap->text(), onFace(drawn, area, QPoint(area.left() + 2, area.center().y()))}};
    }

    // The device and feature pills of the detail page's information card.
    std::vector<std::pair<QString, MarkReading>> platformPills(const QString& mark)
    {
        ITunesApp app = test::appRecord(6, "Weather");
        AppDetailState state(app, std::string("us"), Platform::iphone, *m_harness->state);
        InformationSection section(state);
        AppEnrichment enrichment;
        enrichment.platform.deviceFamilies = {"iphone", "watch"};
        enrichment.platform.isGameCenterEnabled = true;
        enrichment.platform.isSiriSupported = true;
        enrichment.platform.isAppleWatchSupported = true;
        state.setEnrichment(enrichment);
        section.resize(800, section.sizeHint().height());
        section.show();
        if (!QTest::qWaitForWindowExposed(&section, korvane::test::kUnhurriedWaitMs) ||
            section.platformPart() == nullptr) {
            return {};
        }
        const QImage drawn = section.grab().toImage();
        std::vector<std::pair<QString, MarkReading>> readings;
        for (const CapsuleBadge* pill : section.platformPart()->findChildren<CapsuleBadge*>()) {
            const bool feature = pill->look().tint == ViewTints::Tint::blue;
            if (feature == (mark == u"feature pill"_s)) {
                const QRect area = inWidget(*pill, section);
                readings.push_back({pill->text(), onFace(drawn, area, QPoint(area.left() + 3, area.center().y()))});
            }
        }
        return readings;
    }

    // "NEW" on an app new to the chart, in the showcase's header line.
    std::vector<std::pair<QString, MarkReading>> showcaseNewBadge()
    {
        const auto results = shownResults(ResultsLayout::showcase, {resultApp(1, "Newcomer", false, false, false)},
                                          {{1, RankChange::newEntry()}});
        const std::optional<QRectF> change =
            results ? markArea(*results, 0, ItemMarkArea::Mark::rankChange) : std::nullopt;
        if (!change) {
            return {};
        }
        const QRect badge = change->toAlignedRect();
        const QImage drawn = results->listView()->viewport()->grab().toImage();
        return {{u"NEW"_s, onFace(drawn, badge, QPoint(badge.left() + 2, badge.center().y()))}};
    }

    // The result list the pages show, in `layout`, over `apps`, with the chart's movement when one is
    // given; null when it could not be shown.
    std::unique_ptr<AppResultsView> shownResults(ResultsLayout layout, std::vector<ITunesApp> apps,
                                                 std::unordered_map<std::int64_t, RankChange> movement = {})
    {
        auto results = std::make_unique<AppResultsView>(m_harness->context->appState,
                                                        AppResultsView::dependencies(*m_harness->context));
        results->setResultsLayout(layout);
        results->setShowsRank(!movement.empty());
        results->setApps(std::move(apps), {m_harness->state->country(), m_harness->state->platform()});
        results->setMovement(std::move(movement));
        results->resize(900, 500);
        results->show();
        return QTest::qWaitForWindowExposed(results.get(), korvane::test::kUnhurriedWaitMs) ? std::move(results)
                                                                                            : nullptr;
    }
};

KORVANE_QTEST_MAIN(SmallMarksTest)
#include "SmallMarksTest.moc"
