#include "views/search/QuickSearchPalette.h"

#include "app/AppSignals.h"
#include "app/ImageLoader.h"
#include "components/Contrast.h"
#include "components/StoreFailureNote.h"
#include "components/Theme.h"
#include "models/CachedApp.h"
#include "models/WhatsNew.h"
#include "platform/ModelContext.h"
#include "platform/SettingsKeys.h"
#include "services/ArtworkFetcher.h"
#include "support/DesktopPalettes.h"
#include "support/DrawnContrast.h"
#include "support/Gate.h"
#include "support/PageHarness.h"
#include "support/QtTestMain.h"
#include "support/ReadUntil.h"
#include "support/SearchRig.h"
#include "views/menus/AppCommands.h"
#include "views/search/SearchField.h"
#include "views/search/SearchPage.h"
#include "views/shell/Destinations.h"
#include "views/shell/MainWindow.h"
#include "views/shell/NavigationStack.h"
#include "views/shell/RootView.h"

#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QScopeGuard>
#include <QThreadPool>
#include <optional>

using namespace korvane;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// The main window over the fake store, past the first-run sheets, shown and active.
struct MainWindowHost
{
    MainWindowHost(test::SearchRig& rig, const std::string& prefix)
    {
        test::PageHarness::useStoreAt(rig.server.baseUrl());
        harness = test::PageHarness::fresh(prefix);
        harness->defaults->setBoolean(SettingsKeys::hasOnboarded.key, true);
        harness->defaults->set(SettingsKeys::lastSeenWhatsNewVersion.key, std::string(WhatsNew::kVersion));
        harness->state->setCountry("us");
        harness->state->setPlatform(Platform::iphone);
        commands = std::make_unique<AppCommands>(*harness->state, *harness->signals_,
                                                 AppCommands::Actions{[] {},
                                                                      [] {
                                                                      }});
        window = std::make_unique<MainWindow>(
            *harness->context, *commands, [] {}, [] {}, Destinations::standard());
        window->resize(1000, 700);
        window->show();
        window->activateWindow();
    }

    std::unique_ptr<test::PageHarness> harness;
    std::unique_ptr<AppCommands> commands;
    std::unique_ptr<MainWindow> window;
};

// The part of `part` that lies outside what is seen of `palette`: empty when the whole of it shows.
QRegion hiddenPart(const QWidget& part, const QWidget& palette)
{
    const QRect area(part.mapTo(&palette, QPoint(0, 0)), part.size());
    return QRegion(area).subtracted(palette.visibleRegion());
}

} // namespace

class QuickSearchPaletteTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::SearchRig> rig;
    ImageLoader images{std::make_shared<ArtworkFetcher>()};
    std::unique_ptr<QuickSearchPalette> palette;
    int closes = 0;
    std::vector<std::int64_t> chosen;

    void type(const QString& text)
    {
        palette->field()->setText(text);
        rig->pause.advance(QuickSearchPalette::kPause);
    }

    void key(Qt::Key pressed) { QTest::keyClick(palette->field(), pressed); }

private slots:

    void init()
    {
        rig = std::make_unique<test::SearchRig>();
        rig->server.answerWith("/search", [](const test::RecordedRequest& request) {
            if (test::queryValue(request, "term") == "fail") {
                return test::FakeReply::withStatus(404);
            }
            std::vector<std::string> apps;
            for (int id = 1; id <= 25; ++id) {
                apps.push_back(
                    test::searchAppJson(id, "App " + std::to_string(id), "software", "Utilities", id == 2 ? 0.99 : 0));
            }
            return test::searchReply(apps);
        });
        closes = 0;
        chosen.clear();
        palette = std::make_unique<QuickSearchPalette>(
            rig->appState, rig->dependencies(), images, [this] { ++closes; },
            [this](const ITunesApp& app) { chosen.push_back(app.trackId); }, 8);
        palette->show();
        QVERIFY(QTest::qWaitForWindowExposed(palette.get(), korvane::test::kUnhurriedWaitMs));
    }

    void cleanup()
    {
        palette.reset();
        // A search still in its pause ends now, its palette gone, rather than stay suspended for good.
        rig->pause.advance(QuickSearchPalette::kPause);
        rig.reset();
    }

    void typingSearchesOnceAfterThePause()
    {
        QCOMPARE(palette->field()->placeholderText(), QStringLiteral("Search iPhone apps…"));
        type(QStringLiteral("n"));
        QCOMPARE(rig->searches().size(), 0u);
        palette->field()->setText(QStringLiteral("no"));
        rig->pause.advance(100ms);
        palette->field()->setText(QStringLiteral("not"));
        QCOMPARE(palette->searchKey(), QStringLiteral("not|iphone|us"));
        rig->pause.advance(QuickSearchPalette::kPause);
        QTRY_COMPARE(palette->results().size(), 8u);
        const auto searches = rig->searches();
        QCOMPARE(searches.size(), 1u);
        QCOMPARE(test::queryValue(searches[0], "term"), std::string("not"));
        QCOMPARE(test::queryValue(searches[0], "limit"), std::string("25"));
        QCOMPARE(palette->list()->model()->rowCount(), 8);

        // All 25 are recorded for the current storefront, not only the shown ones.
        QTRY_COMPARE(ModelContext(rig->store).fetch<CachedApp>().size(), 25u);

        // A failure takes the rows' place with its reason; a short query clears it with no request.
        type(QStringLiteral("fail"));
        QTRY_COMPARE(rig->searches().size(), 2u);
        QTRY_VERIFY(!palette->failureNote().isHidden());
        QVERIFY(palette->failureNote().text().contains(QStringLiteral("HTTP 404")));
        QVERIFY(palette->results().empty());
        type(QStringLiteral(" "));
        QVERIFY(palette->failureNote().isHidden());
        QVERIFY(palette->results().empty());
        QCOMPARE(rig->searches().size(), 2u);

        // Another storefront searches the same text again.
        type(QStringLiteral("not"));
        QTRY_COMPARE(rig->searches().size(), 3u);
        rig->appState.setCountry("gb");
        rig->pause.advance(QuickSearchPalette::kPause);
        QTRY_COMPARE(rig->searches().size(), 4u);
        QCOMPARE(test::queryValue(rig->searches().back(), "country"), std::string("gb"));
    }

    // While the field holds another text than the rows answer, they are marked as the earlier text's
    // and Return opens none of them, during the pause and while the new search is under way; the new
    // answer then opens with Return.
    void rowsOfAnEarlierTextAreMarkedAndReturnOpensNone()
    {
        auto held = std::make_shared<test::Gate>();
        // Opened however the test ends, so that the store's thread is never left waiting.
        const auto release = qScopeGuard([held] { held->open(); });
        rig->server.answerWith("/search", [held](const test::RecordedRequest& request) {
            const bool board = test::queryValue(request, "term") == "thingsboard";
            if (board) {
                held->wait();
            }
            const int first = board ? 101 : 1;
            return test::searchReply({test::searchAppJson(first, "App " + std::to_string(first)),
                                      test::searchAppJson(first + 1, "App " + std::to_string(first + 1))});
        });
        type(QStringLiteral("things"));
        QTRY_COMPARE(palette->results().size(), 2u);
        QVERIFY(!palette->showsEarlierRows());

        palette->field()->setText(QStringLiteral("thingsboard"));
        QVERIFY(palette->showsEarlierRows());
        QCOMPARE(palette->earlierRowsText(), QStringLiteral("Results for \u201Cthings\u201D \u00B7 Searching\u2026"));
        QVERIFY(!palette->list()->isEnabled());
        key(Qt::Key_Return);
        QVERIFY(chosen.empty());

        rig->pause.advance(QuickSearchPalette::kPause);
        QTRY_COMPARE(rig->searches().size(), 2u);
        QVERIFY(palette->showsEarlierRows());
        key(Qt::Key_Return);
        QVERIFY(chosen.empty());
        QCOMPARE(closes, 0);

        held->open();
        QTRY_COMPARE(palette->results().front().trackId, std::int64_t(101));
        QVERIFY(!palette->showsEarlierRows());
        QVERIFY(palette->list()->isEnabled());
        key(Qt::Key_Return);
        QCOMPARE(chosen, (std::vector<std::int64_t>{101}));
    }

    void theKeysMoveTheHighlightAndOpenTheApp()
    {
        // Before any result: arrows go on to the field, Return does nothing.
        QVERIFY(!palette->selectNext());
        key(Qt::Key_Return);
        QCOMPARE(closes, 0);
        QVERIFY(chosen.empty());

        type(QStringLiteral("maps"));
        QTRY_COMPARE(palette->results().size(), 8u);
        key(Qt::Key_Up);
        QCOMPARE(palette->selectedIndex(), 0);
        for (int i = 0; i < 10; ++i) {
            key(Qt::Key_Down);
        }
        QCOMPARE(palette->selectedIndex(), 7);
        key(Qt::Key_Up);
        key(Qt::Key_Return);
        QCOMPARE(closes, 1);
        QCOMPARE(chosen, (std::vector<std::int64_t>{7}));

        // The pointer over the third row moves the highlight there. The rows can be set a turn of the
        // event loop before the palette has grown to show them; a pointer sent to a row in between lands
        // outside the palette and is lost, so it moves once all eight rows show whole.
        QTRY_VERIFY(hiddenPart(*palette->list(), *palette).isEmpty());
        const QRect third = palette->list()->visualRect(palette->list()->model()->index(2, 0));
        QTest::mouseMove(palette->list()->viewport(), third.center());
        QTRY_COMPARE(palette->selectedIndex(), 2);
        QTest::mouseClick(palette->list()->viewport(), Qt::LeftButton, {}, third.center());
        QCOMPARE(chosen.back(), 3);

        key(Qt::Key_Escape);
        QCOMPARE(closes, 3);
    }

    // The rows of the storefront or platform switched from go at once: Return never opens one of them
    // as the new one's.
    void aSwitchLeavesNoRowOfTheOtherStorefrontToOpen_data()
    {
        QTest::addColumn<bool>("storefront");
        QTest::newRow("storefront") << true;
        QTest::newRow("platform") << false;
    }

    void aSwitchLeavesNoRowOfTheOtherStorefrontToOpen()
    {
        QFETCH(bool, storefront);
        type(QStringLiteral("maps"));
        QTRY_COMPARE(palette->results().size(), 8u);
        if (storefront) {
            rig->appState.setCountry("fr");
        } else {
            rig->appState.setPlatform(Platform::ipad);
        }
        QVERIFY(palette->results().empty());
        key(Qt::Key_Return);
        QVERIFY(chosen.empty());

        // The new storefront's search waits out its pause; a palette gone meanwhile ends it there,
        // having asked the store nothing more.
        QCOMPARE(rig->pause.waiting(), 1u);
        const std::size_t asked = rig->searches().size();
        palette.reset();
        rig->pause.advance(QuickSearchPalette::kPause);
        QCOMPARE(rig->pause.waiting(), 0u);
        QCOMPARE(rig->searches().size(), asked);
    }

    // The palette as the main window shows it with Ctrl+K. Once Escape closed it, a search still
    // under way neither shows nor records its apps, and a change of storefront or platform searches
    // nothing: by the time the Search page's search of the new storefront is sent (its pause is the
    // longer), the closed palette has sent nothing and recorded nothing.
    void aClosedPaletteSearchesAndRecordsNothing()
    {
        test::Gate gate;
        rig->server.answerWith("/search", [&gate](const test::RecordedRequest& request) {
            if (test::queryValue(request, "term") == "late") {
                gate.wait();
                return test::searchReply({test::searchAppJson(31, "Late")});
            }
            return test::searchReply({test::searchAppJson(41, "Probe")});
        });
        MainWindowHost host(*rig, "quick-search");
        auto& harness = host.harness;
        MainWindow& window = *host.window;
        QVERIFY(QTest::qWaitForWindowActive(&window, korvane::test::kUnhurriedWaitMs));

        QTest::keyClick(&window, Qt::Key_K, Qt::ControlModifier);
        QVERIFY(window.rootView().showQuickSearch());
        QPointer<QuickSearchPalette> shown = window.findChild<QuickSearchPalette*>();
        QVERIFY(shown != nullptr && shown->isVisible());
        QTest::keyClicks(shown->field(), QStringLiteral("late"));
        QTRY_COMPARE(rig->searches().size(), 1u);
        QTest::keyClick(shown->field(), Qt::Key_Escape);
        QVERIFY(!window.rootView().showQuickSearch());
        gate.open();
        // The search, and a recording after it, run on the shared pool and come back through the
        // event loop: two rounds let both finish.
        for (int round = 0; round < 2; ++round) {
            QThreadPool::globalInstance()->waitForDone();
            harness->context->pool.waitForDone();
            QCoreApplication::sendPostedEvents();
        }
        QVERIFY(shown.isNull() || shown->results().empty());

        harness->state->setCountry("gb");
        harness->state->setPlatform(Platform::ipad);
        QTest::keyClick(&window, Qt::Key_2, Qt::ControlModifier);
        auto* search = qobject_cast<SearchPage*>(window.rootView().stack().currentPage());
        QVERIFY(search != nullptr);
        search->searchField().lineEdit()->setText(QStringLiteral("probe"));
        const auto terms = [this] {
            QStringList sent;
            for (const auto& request : rig->searches()) {
                sent << QString::fromStdString(test::queryValue(request, "term") + "|" +
                                               test::queryValue(request, "country"));
            }
            return sent;
        };
        QTRY_VERIFY(terms().contains(QStringLiteral("probe|gb")));
        QCOMPARE(terms(), (QStringList{QStringLiteral("late|us"), QStringLiteral("probe|gb")}));
        QCOMPARE(harness->store->mainContext().fetchCount<CachedApp>(Predicate::equal("trackId", std::int64_t(31))),
                 std::int64_t(0));
    }

    // Ctrl+K over the main window, before anything is typed: the magnifier, the field and the "esc"
    // cap show whole inside the palette, at their full height, at every opening.
    void theEmptyPaletteShowsItsWholeSearchRow()
    {
        MainWindowHost host(*rig, "quick-search-row");
        MainWindow& window = *host.window;
        QVERIFY(QTest::qWaitForWindowActive(&window, korvane::test::kUnhurriedWaitMs));
        for (int opening = 1; opening <= 2; ++opening) {
            QTest::keyClick(&window, Qt::Key_K, Qt::ControlModifier);
            QVERIFY(window.rootView().showQuickSearch());
            QuickSearchPalette* shown = nullptr;
            for (auto* made : window.findChildren<QuickSearchPalette*>()) {
                shown = made->isVisible() ? made : shown;
            }
            QVERIFY(shown != nullptr);
            QCoreApplication::sendPostedEvents();
            QVERIFY(shown->results().empty());
            const QRect inWindow(shown->mapTo(&window, QPoint(0, 0)), shown->size());
            QVERIFY2(window.rect().contains(inWindow), qPrintable(u"opening %1"_s.arg(opening)));
            for (QWidget* part : {shown->findChild<QWidget*>(u"searchGlass"_s), static_cast<QWidget*>(shown->field()),
                                  shown->findChild<QWidget*>(u"escapeKeyCap"_s)}) {
                QVERIFY(part != nullptr && part->isVisible());
                QTRY_VERIFY2(part->height() >= part->sizeHint().height() && hiddenPart(*part, *shown).isEmpty(),
                             qPrintable(u"opening %1: %2 at %3,%4 %5x%6 is cut in a palette of height %7"_s.arg(opening)
                                            .arg(part->objectName())
                                            .arg(part->x())
                                            .arg(part->y())
                                            .arg(part->width())
                                            .arg(part->height())
                                            .arg(shown->height())));
            }
            QTest::keyClick(shown->field(), Qt::Key_Escape);
            QVERIFY(!window.rootView().showQuickSearch());
        }
    }

    // The line under the field is a separator like the other dividers, and the magnifier a secondary
    // mark, in light and dark alike.
    void theDividerAndTheMagnifierTakeTheirLevels_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("madeBeforeTheSwitch");
        QTest::newRow("light") << false << false;
        QTest::newRow("dark") << true << false;
        QTest::newRow("made light, shown dark") << true << true;
        QTest::newRow("made dark, shown light") << false << true;
    }

    // The window keeps its palette from start to first use: the desktop may switch in between.
    void theDividerAndTheMagnifierTakeTheirLevels()
    {
        QFETCH(bool, dark);
        QFETCH(bool, madeBeforeTheSwitch);
        const QPalette light = QApplication::palette();
        const QPalette wanted = dark ? test::darkDesktopPalette() : light;
        const QPalette other = dark ? light : test::darkDesktopPalette();
        std::optional<test::ApplicationPaletteScope> desktop(std::in_place, madeBeforeTheSwitch ? other : wanted);
        QuickSearchPalette shown(
            rig->appState, rig->dependencies(), images, [] {}, [](const ITunesApp&) {}, 8);
        if (madeBeforeTheSwitch) {
            desktop.reset();
            desktop.emplace(wanted);
        }
        shown.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shown, korvane::test::kUnhurriedWaitMs));
        shown.field()->setText(u"maps"_s);
        rig->pause.advance(QuickSearchPalette::kPause);
        QTRY_COMPARE(shown.results().size(), 8u);
        const QPalette colours = shown.palette();
        const QColor window = colours.color(QPalette::Window);

        const QFrame* divider = nullptr;
        for (const QFrame* frame : shown.findChildren<QFrame*>()) {
            divider = frame->frameShape() == QFrame::HLine && frame->isVisible() ? frame : divider;
        }
        QVERIFY(divider != nullptr);
        const QColor separator = Theme::composed(Theme::separator(colours), window);
        // The palette lays itself out again for its results: the line is read where it is drawn,
        // until it holds.
        QImage drawn;
        const auto drawnDivider = [&] {
            drawn = shown.grab().toImage();
            const QRect line(divider->mapTo(&shown, QPoint(0, 0)), divider->size());
            QColor strongest = window;
            for (int y = line.top(); y <= line.bottom(); ++y) {
                const QColor pixel = drawn.pixelColor(line.center().x(), y);
                strongest = Theme::contrast(pixel, window) > Theme::contrast(strongest, window) ? pixel : strongest;
            }
            return strongest;
        };
        const QColor drawnLine =
            test::readUntil(drawnDivider, [&](const QColor& line) { return Theme::contrast(line, separator) < 1.1; });
        QVERIFY2(
            Theme::contrast(drawnLine, separator) < 1.1,
            qPrintable(u"the divider draws %1 where the separators draw %2"_s.arg(drawnLine.name(), separator.name())));

        const auto* glass = shown.findChild<QWidget*>(u"searchGlass"_s);
        QVERIFY(glass != nullptr);
        const QRect mark(glass->mapTo(&shown, QPoint(0, 0)), glass->size());
        double strongest = 1;
        for (int y = mark.top(); y <= mark.bottom(); ++y) {
            for (int x = mark.left(); x <= mark.right(); ++x) {
                strongest = std::max(strongest, Theme::contrast(drawn.pixelColor(x, y), window));
            }
        }
        const double secondary = Theme::contrast(Theme::secondary(colours), window);
        QVERIFY2(std::abs(strongest - secondary) <= 0.1 * secondary,
                 qPrintable(u"the magnifier stands %1:1 out of the palette, the secondary level %2:1"_s
                                .arg(strongest, 0, 'f', 2)
                                .arg(secondary, 0, 'f', 2)));
    }

    // The panel's edge stands 3:1 out of its own fill, which the dimmed page behind it may match.
    void thePanelShowsItsEdge_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void thePanelShowsItsEdge()
    {
        QFETCH(bool, dark);
        const test::ApplicationPaletteScope desktop(dark ? test::darkDesktopPalette() : QApplication::palette());
        QuickSearchPalette shown(
            rig->appState, rig->dependencies(), images, [] {}, [](const ITunesApp&) {}, 8);
        shown.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shown, korvane::test::kUnhurriedWaitMs));
        const QImage drawn = shown.grab().toImage();
        const QColor fill = shown.palette().color(QPalette::Window);
        const int middle = drawn.height() / 2;
        for (const QRect& side : {QRect(0, middle - 2, 2, 4), QRect(drawn.width() - 2, middle - 2, 2, 4)}) {
            const double ratio = test::strongestContrast(drawn, side, fill);
            QVERIFY2(ratio >= Theme::kControlContrast, qPrintable(u"the edge reads %1:1"_s.arg(ratio, 0, 'f', 2)));
        }
    }

    // The empty field's placeholder reads 4.5:1 on the panel's fill, which the field shows through.
    void thePlaceholderReadsOnThePanel_data() { thePanelShowsItsEdge_data(); }

    void thePlaceholderReadsOnThePanel()
    {
        QFETCH(bool, dark);
        test::useDesktopStyle(dark);
        QuickSearchPalette shown(
            rig->appState, rig->dependencies(), images, [] {}, [](const ITunesApp&) {}, 8);
        shown.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shown, korvane::test::kUnhurriedWaitMs));
        QVERIFY(shown.field()->text().isEmpty());
        const QImage drawn = shown.grab().toImage();
        // Clear of the text cursor at the field's leading edge.
        const QRect field(shown.field()->mapTo(&shown, QPoint(4, 0)), shown.field()->size() - QSize(4, 0));
        const double ratio = test::strongestContrast(drawn, field, shown.palette().color(QPalette::Window));
        QVERIFY2(ratio >= Theme::kTextContrast, qPrintable(u"the placeholder reads %1:1"_s.arg(ratio, 0, 'f', 2)));
    }

    void aFreeAppsPriceReadsOnThePalette_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    // "Free" in green, on a row that is not the chosen one, reads 4.5:1 on the palette as drawn.
    void aFreeAppsPriceReadsOnThePalette()
    {
        QFETCH(bool, dark);
        test::useDesktopStyle(dark);
        QuickSearchPalette shown(
            rig->appState, rig->dependencies(), images, [] {}, [](const ITunesApp&) {}, 8);
        shown.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shown, korvane::test::kUnhurriedWaitMs));
        shown.field()->setText(u"maps"_s);
        rig->pause.advance(QuickSearchPalette::kPause);
        QTRY_COMPARE(shown.results().size(), 8u);
        QCOMPARE(QString::fromStdString(shown.results()[2].priceText()), u"Free"_s);
        const QColor window = shown.palette().color(QPalette::Window);
        const QColor green = Theme::green(shown.palette());
        QListView* list = shown.list();
        // The strongest green pixel of the row's trailing part, where the price is drawn after the
        // genre; the results may be laid out and drawn after they are in, so it is read until it holds.
        const auto greenestPrice = [&] {
            const QImage drawn = shown.grab().toImage();
            const QRect row = list->visualRect(list->model()->index(2, 0));
            const QRect price(list->viewport()->mapTo(&shown, QPoint(row.right() - 60, row.top())),
                              QSize(60, row.height()));
            double strongest = 1;
            for (int y = price.top(); y <= price.bottom(); ++y) {
                for (int x = price.left(); x <= price.right(); ++x) {
                    const QColor pixel = drawn.pixelColor(x, y);
                    const double apart = std::abs(pixel.hsvHueF() - green.hsvHueF());
                    if (pixel.hsvSaturationF() >= 0.3 && std::min(apart, 1 - apart) <= 0.07) {
                        strongest = std::max(strongest, Theme::contrast(pixel, window));
                    }
                }
            }
            return strongest;
        };
        const double strongest =
            test::readUntil(greenestPrice, [](double ratio) { return ratio >= Theme::kTextContrast; });
        QVERIFY2(strongest >= Theme::kTextContrast, qPrintable(u"\"Free\" reads %1:1"_s.arg(strongest, 0, 'f', 2)));
    }
};

KORVANE_QTEST_MAIN(QuickSearchPaletteTest)
#include "QuickSearchPaletteTest.moc"
