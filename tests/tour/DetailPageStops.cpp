/*
 * Builds the list of tour stops that put the app page, its sections and the screenshot window on
 * screen with made-up data. Each stop is a name, a function that opens it and one that closes it,
 * so nothing is built until the tour runs the stop. Some stops fill an AppDetailState by hand and
 * lay sections over it in a window of their own; others push a real page through the app state,
 * let its loaders finish and then write over what they found. The stops share static window
 * pointers, one image loader and shownComponent, so a stop has to be closed before the next one
 * opens.
 */
#include "app/AppState.h"
#include "app/ImageLoader.h"
#include "app/KorvaneApp.h"
#include "components/ExpandableText.h"
#include "components/MaintenanceBadge.h"
#include "components/ReviewsListView.h"
#include "models/Environment.h"
#include "services/ArtworkFetcher.h"
#include "tour/TourSupport.h"
#include "views/detail/AppDetailPage.h"
#include "views/detail/AppDetailState.h"
#include "views/detail/sections/DetailHeader.h"
#include "views/detail/sections/FeaturedStoriesSection.h"
#include "views/detail/sections/PriceHistorySection.h"
#include "views/detail/sections/ScreenshotsSection.h"
#include "views/screenshots/ScreenshotViewer.h"
#include "views/screenshots/ScreenshotWindows.h"
#include "views/shell/NavigationStack.h"
#include "views/shell/RootView.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

namespace korvane::tour {

namespace {

// The detail page's lower sections over a page state filled as the loaders would fill it, in a
// window of their own, in the page's column; `expand` opens every text and list that folds.
TourStop detailLowerStop(const QString& name, std::vector<DetailSection> sections, bool expand)
{
    // One pointer serves every stop this function returns, since a local static exists once per
    // function and not once per call. Opening a second such stop before closing the first would
    // leave the first window with nothing to close it. QPointer turns null by itself when the
    // window is destroyed.
    static QPointer<QWidget> window;
    return {name,
            [sections = std::move(sections), expand](Tour& tour) {
                // A copy of the fixture app, so the fields set below stay within this stop.
                ITunesApp app = tourApp(tour);
                const Date now = Date::now();
                app.version = "4.2";
                app.currentVersionReleaseDate = now.addingSeconds(-9 * 86400.0);
                app.releaseDate = now.addingSeconds(-900 * 86400.0);
                app.releaseNotes = "• Radar loops load twice as fast.\n• New widgets for the lock screen.\n"
                                   "• Severe-weather alerts now name the county.\n• Fixes a crash when the "
                                   "location permission was changed while the app was open.\n• Dark mode "
                                   "contrast improvements.\n• Updated translations.\n• Smaller download.";
                app.description = "Weather Pro shows the sky above you minute by minute: radar, hourly and "
                                  "ten-day forecasts, air quality and pollen, with alerts from the national "
                                  "weather services.\n\nPlan the day with a glance at the widgets, or dig into "
                                  "wind, pressure and humidity charts. Everything works offline for the last "
                                  "place you looked.\n\nSubscriptions unlock radar history and the ad-free "
                                  "mode. Cancel at any time in your account settings.";
                app.sellerName = "Skies Ltd";
                app.fileSizeBytes = "84213760";
                app.genres = std::vector<std::string>{"Weather", "Utilities"};
                app.minimumOsVersion = "15.0";
                app.contentAdvisoryRating = "4+";
                app.languageCodesISO2A = std::vector<std::string>{"EN", "DE", "FR", "ES", "IT", "JA", "NL", "PT"};
                app.userRatingCount = 12873;
                app.bundleId = "com.skies.weatherpro";
                app.sellerUrl = "https://skies.example.com";
                app.trackViewUrl = "https://apps.example.com/us/app/id" + std::to_string(app.trackId);
                AppState& appState = tour.app.appState();
                // Created without a parent because the window does not exist yet. It is handed to
                // the window further down, which then deletes it together with the sections that
                // refer to it.
                auto* state = new AppDetailState(app, std::nullopt, std::nullopt, appState);

                AppEnrichment enrichment;
                // The five counts run from one star to five and add up to the total: 210 + 95 +
                // 480 + 2310 + 9778 = 12873. Their weighted mean is 59970 / 12873, or about 4.66.
                // Change the three values together, or the figures on the page contradict each
                // other.
                enrichment.rating = AppRating{4.66, 12873, std::vector<int>{210, 95, 480, 2310, 9778}};
                const char* notes[] = {"Radar loops load twice as fast. New widgets for the lock screen and a "
                                       "calmer look in dark mode.",
                                       "Severe-weather alerts now name the county.", nullptr,
                                       "Fixes a crash when the location permission changed while the app was "
                                       "open, and a rare freeze on launch.",
                                       "Pollen forecasts for more regions."};
                // Seven versions, each dated 35 days before the one ahead of it: i = 0 gives 4.2.0
                // from 9 days ago, i = 3 gives 4.1.0 from 114 days ago and i = 6 gives 4.0.0 from
                // 219 days ago. The first date matches currentVersionReleaseDate above.
                for (int i = 0; i < 7; ++i) {
                    // Five notes cover seven versions, so i = 5 and i = 6 use the first two again.
                    // The null entry at i = 2 stands for a version without notes.
                    const char* note = notes[i % 5];
                    // The null check has to come before the conversion, because building a
                    // std::string from a null pointer is undefined behaviour.
                    enrichment.versions.push_back({"4." + std::to_string(2 - i / 3) + "." + std::to_string(i % 3),
                                                   now.addingSeconds(-(9 + 35.0 * i) * 86400.0),
                                                   note ? std::optional<std::string>(note) : std::nullopt});
                }
                const char* bodies[] = {"The radar is the best I have used, and the widgets are lovely. I "
                                        "wish the hourly chart could show the feels-like temperature too.",
                                        "Since the last update the app forgets my second location every "
                                        "morning. Please fix!",
                                        "Accurate, quick and no clutter."};
                // Four reviews that differ in shape: the second has two stars, is marked as edited
                // and carries a developer response, the third has an empty title, and the fourth
                // repeats the first one's title and body. Their dates are 3, 14, 25 and 36 days
                // ago.
                for (int i = 0; i < 4; ++i) {
                    AppReview review;
                    review.id = std::to_string(i);
                    review.title = i == 1 ? "Forgets my places" : (i == 2 ? "" : "Best radar around");
                    review.body = bodies[i % 3];
                    review.rating = i == 1 ? 2 : 5;
                    review.userName = "reader" + std::to_string(100 + i);
                    review.date = now.addingSeconds(-(3.0 + 11 * i) * 86400.0);
                    review.isEdited = i == 1;
                    if (i == 1) {
                        review.developerResponse = "Thanks for telling us — 4.2.1 fixes this. Sorry for the trouble!";
                    }
                    enrichment.reviews.push_back(review);
                }
                // Two purchases with a period, a month and a year, and one without, so both kinds
                // of row appear.
                enrichment.inAppPurchases = {tourPurchase("Pro Monthly", 2.99, "$2.99", "P1M"),
                                             tourPurchase("Pro Yearly", 24.99, "$24.99", "P1Y"),
                                             tourPurchase("Radar History Pack", 4.99, "$4.99", std::nullopt)};
                enrichment.platform.deviceFamilies = {"iphone", "ipad"};
                enrichment.platform.minimumMacOSVersion = "11.0";
                enrichment.platform.isAppleWatchSupported = true;
                enrichment.platform.isSiriSupported = true;
                state->setEnrichment(enrichment);
                // The app's own price history stays empty. The second list is keyed by a
                // purchase's name and period joined with a bar, so this entry belongs to the "Pro
                // Yearly" purchase above, which now costs 24.99. Renaming that purchase or
                // changing its period means changing this key too.
                state->setPriceHistory({}, {{"Pro Yearly|P1Y", 29.99}});
                state->setPromotionalText("New: lock-screen widgets and county-level severe-weather alerts.");

                window = new QWidget;
                window->setAttribute(Qt::WA_DeleteOnClose);
                window->setWindowTitle(QString::fromStdString(app.trackName));
                // From here on the window owns the state. WA_DeleteOnClose then frees window,
                // state and sections in one go when the stop is closed.
                state->setParent(window);
                auto* scroll = new QScrollArea(window);
                // Lets the scroll area stretch the column to the width of its viewport, so the
                // sections wrap as they would on a page and scroll only where they don't fit.
                scroll->setWidgetResizable(true);
                scroll->setFrameShape(QFrame::NoFrame);
                auto* column = new QWidget(scroll);
                auto* layout = new QVBoxLayout(column);
                layout->setContentsMargins(24, 24, 24, 24);
                layout->setSpacing(28);
                // The sections are built after the state has been filled, in the order the caller
                // lists them. Each builder gets the same state and the column as parent.
                for (DetailSection section : sections) {
                    QWidget* view = detailSectionBuilder(section)(*state, tour.app.pageContext(), column);
                    layout->addWidget(view);
                    if (expand) {
                        // findChildren searches all levels below the section, so texts nested
                        // inside rows or cards are opened as well.
                        for (auto* text : view->findChildren<ExpandableText*>()) {
                            text->setExpanded(true);
                        }
                        for (auto* reviews : view->findChildren<ReviewsListView*>()) {
                            reviews->setExpanded(true);
                        }
                    }
                }
                // Takes up the spare height, so a few short sections stay at the top instead of
                // being spread over the window.
                layout->addStretch(1);
                scroll->setWidget(column);
                auto* outer = new QVBoxLayout(window);
                outer->setContentsMargins(0, 0, 0, 0);
                outer->addWidget(scroll);
                window->resize(900, 780);
                window->show();
                Tour::settle();
            },
            [](Tour&) {
                // The window may already be gone if something else closed it. The pointer is null
                // then, and the stop has nothing left to do.
                if (window) {
                    window->close();
                }
            }};
}

// The app page's sections as they stand when the store could not be asked: the catalog, the
// developer's other apps and the bundles failed, and one storefront of the comparison.
TourStop detailFailuresStop()
{
    // Separate from the pointer in detailLowerStop, although it has the same name, so the two
    // kinds of stop don't overwrite each other's window.
    static QPointer<QWidget> window;
    return {QStringLiteral("detail-store-failures"),
            [](Tour& tour) {
                ITunesApp app = tourApp(tour);
                app.kind = "mac-software";
                app.artistId = 9;
                window = new QWidget;
                window->setAttribute(Qt::WA_DeleteOnClose);
                window->setWindowTitle(QString::fromStdString(app.trackName));
                auto* state = new AppDetailState(app, std::string("us"), Platform::mac, tour.app.appState(), window);
                const QString reason = QStringLiteral("Apple's server returned an error (HTTP 503).");
                // All three tasks get the same text, so the sections that depend on them show one
                // cause. The failures are set before the sections are built.
                for (DetailTask task : {DetailTask::enrichment, DetailTask::developer, DetailTask::bundles}) {
                    state->setFailure(task, reason);
                }
                StorefrontPrice us{{"us", "United States", "🇺🇸"}, 4.99, std::nullopt, "USD", true};
                // The storefront that failed has no price, no currency and a false last flag, and
                // carries its own failure text. The two around it have a price, so the comparison
                // shows one failed row among good ones.
                StorefrontPrice gb{{"gb", "United Kingdom", "🇬🇧"}, std::nullopt, std::nullopt, std::nullopt, false};
                gb.failure = "The request timed out.";
                StorefrontPrice de{{"de", "Germany", "🇩🇪"}, 5.99, std::nullopt, "EUR", true};
                state->setComparison(StorefrontComparison{{us, gb, de}});
                auto* scroll = new QScrollArea(window);
                scroll->setWidgetResizable(true);
                scroll->setFrameShape(QFrame::NoFrame);
                auto* column = new QWidget(scroll);
                auto* layout = new QVBoxLayout(column);
                layout->setContentsMargins(24, 24, 24, 24);
                layout->setSpacing(28);
                // The header comes from its own builder, as it is not a DetailSection, and goes
                // above the sections in the loop below.
                layout->addWidget(detailHeaderBuilder()(*state, tour.app.pageContext(), column));
                for (DetailSection section :
                     {DetailSection::storefrontComparison, DetailSection::bundles, DetailSection::versionHistory,
                      DetailSection::ratings, DetailSection::inAppPurchases, DetailSection::moreByDeveloper}) {
                    layout->addWidget(detailSectionBuilder(section)(*state, tour.app.pageContext(), column));
                }
                layout->addStretch(1);
                scroll->setWidget(column);
                auto* outer = new QVBoxLayout(window);
                outer->setContentsMargins(0, 0, 0, 0);
                outer->addWidget(scroll);
                window->resize(900, 780);
                window->show();
                Tour::settle();
            },
            [](Tour&) {
                if (window) {
                    window->close();
                }
            }};
}

AppDetailPage* detailPage(Tour& tour)
{
    // Gives null when the stack has no current page or when the page on top is of another type, so
    // callers can use it both to test and to fetch.
    return qobject_cast<AppDetailPage*>(tour.root().stack().currentPage());
}

// Pushes the fixture library's first app and fills its page with what the loaders find for a
// well-known app: versions, a chart position, a price and rank history and a storefront comparison.
AppDetailPage* openFilledDetailPage(Tour& tour, bool filled)
{
    // The page is not created here directly: setting the pending app asks the shell to push it,
    // which may take a few turns of the event loop. The page is therefore fetched again after the
    // wait and can still be null if the wait gave up.
    tour.app.appState().setPendingApp(tourApp(tour));
    waitFor([&tour] { return detailPage(tour) != nullptr; });
    AppDetailPage* page = detailPage(tour);
    // The page's own loaders answer from the fake store first; what the stop fills comes after them.
    QElapsedTimer loading;
    loading.start();
    // Runs for the full 1.5 seconds, whether or not the page is to be filled. Filling sooner would
    // let a late answer from a loader replace the values set below.
    while (loading.elapsed() < 1500) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    if (page == nullptr || !filled) {
        return page;
    }
    AppDetailState& state = page->state();
    const Date now = Date::now();
    // Takes its own copy of now, so all dates on the page count back from one instant.
    const auto daysAgo = [now](double days) {
        return now.addingSeconds(-days * 86400);
    };
    // Starts from the app the page already holds and changes only the artist id, so whatever the
    // lookup found is kept.
    ITunesApp looked = state.app();
    looked.artistId = 4242;
    state.setLookedUp(looked);
    // A copy of what the loaders found. The versions are appended to any already there, while the
    // other fields set below replace theirs.
    AppEnrichment enrichment = state.enrichment();
    // Counts down from 3.8 to 3.1 at steps of 41 days, the first 12 days ago and the last 299 days
    // ago.
    for (int i = 0; i < 8; ++i) {
        enrichment.versions.push_back({"3." + std::to_string(8 - i), daysAgo(12 + i * 41.0), std::nullopt});
    }
    enrichment.tagline = "Forecasts you can plan a weekend around";
    enrichment.editorialBadge = "Editors' Choice";
    enrichment.chartPosition = ChartPosition{"top-paid", "Weather", 4, "https://apps.apple.com/us/charts/iphone"};
    // The rating has no spread by stars here. fillLowerSections puts in one that has it.
    enrichment.rating = AppRating{4.6, 18250, std::nullopt};
    state.setEnrichment(enrichment);
    // A sale, a return to the full price and a newer cut: 4.99, 2.99, 4.99, then 3.99 nine days
    // ago. The purchases get no history.
    state.setPriceHistory({{daysAgo(200), 4.99}, {daysAgo(120), 2.99}, {daysAgo(60), 4.99}, {daysAgo(9), 3.99}}, {});
    // Listed from oldest to newest. The rank climbs from 12 to 4 and slips back to 6, with no
    // entry for three days ago, so the series has a gap.
    state.setSnapshotRanks({{daysAgo(6), 12, "topPaid", std::nullopt},
                            {daysAgo(5), 9, "topPaid", std::nullopt},
                            {daysAgo(4), 7, "topPaid", std::nullopt},
                            {daysAgo(2), 4, "topPaid", std::nullopt},
                            {daysAgo(1), 6, "topPaid", std::nullopt}});
    // Builds one row of the comparison. The last flag follows from the price, so a row without a
    // price can't be marked as having one.
    const auto row = [](const char* code, const char* name, const char* flag, std::optional<double> price,
                        const char* currency) {
        StorefrontPrice entry{{code, name, flag}, price, std::nullopt, std::nullopt, price.has_value()};
        // The currency is stored only beside a price. India is passed without a price, so its
        // currency argument goes unused and the row keeps none. Unlike the failed row in
        // detailFailuresStop, it carries no failure text.
        if (price) {
            entry.currency = currency;
        }
        return entry;
    };
    state.setComparison(
        StorefrontComparison{{row("us", "United States", "🇺🇸", 4.99, "USD"),
                              row("gb", "United Kingdom", "🇬🇧", 4.99, "GBP"), row("de", "Germany", "🇩🇪", 5.99, "EUR"),
                              row("fr", "France", "🇫🇷", 4.99, "EUR"), row("ca", "Canada", "🇨🇦", 6.99, "CAD"),
                              row("au", "Australia", "🇦🇺", 7.99, "AUD"), row("jp", "Japan", "🇯🇵", 800, "JPY"),
                              row("in", "India", "🇮🇳", std::nullopt, ""), row("br", "Brazil", "🇧🇷", 24.9, "BRL")}});
    Tour::settle();
    return page;
}

// What the loaders find for the lower sections of a well-known app: release notes, a description
// with promotional text, a review, a purchase, and the rating's spread.
void fillLowerSections(Tour& tour, AppDetailState& state)
{
    // Works on a copy of the app as openFilledDetailPage left it, so the artist id set there
    // survives. Version 3.8 is the newest in the version list added there.
    ITunesApp app = state.app();
    app.version = "3.8";
    app.releaseNotes = "Radar loops load twice as fast.\nNew widgets for the lock screen.";
    app.description = "Weather Pro shows the sky above you minute by minute: radar, hourly and ten-day "
                      "forecasts, air quality and pollen.";
    // A seller found by the lookup is kept. Otherwise the fixture app's artist name is used, and
    // the fixed name only when that is missing too.
    if (!app.sellerName) {
        app.sellerName = tourApp(tour).artistName.value_or("Skies Ltd");
    }
    app.languageCodesISO2A = std::vector<std::string>{"EN", "DE", "FR"};
    app.bundleId = "com.skies.weatherpro";
    state.setLookedUp(app);
    state.setPromotionalText("New: lock-screen widgets.");
    // Begins with the current enrichment, so the versions, tagline, badge and chart position stay.
    // The rating, reviews and purchases are assigned as a whole, and replace whatever was there.
    AppEnrichment enrichment = state.enrichment();
    // The counts add up to the total again: 310 + 150 + 900 + 3100 + 13790 = 18250, with a mean of
    // about 4.64.
    enrichment.rating = AppRating{4.6, 18250, std::vector<int>{310, 150, 900, 3100, 13790}};
    AppReview review;
    review.id = "1";
    review.title = "Best radar around";
    review.body = "The radar is the best I have used, and the widgets are lovely.";
    review.rating = 5;
    review.userName = "reader100";
    review.date = Date::now().addingSeconds(-3 * 86400.0);
    enrichment.reviews = {review};
    enrichment.inAppPurchases = {tourPurchase("Pro Monthly", 2.99, "$2.99", "P1M")};
    state.setEnrichment(enrichment);
    Tour::settle();
}

// Makes a stop on a real pushed page. `show` runs last, once the page has loaded and, if asked
// for, been filled, and is skipped when no page appeared, so it never receives null.
TourStop detailStop(const QString& name, bool filled, std::function<void(Tour&, AppDetailPage*)> show)
{
    return {name,
            [filled, show = std::move(show)](Tour& tour) {
                if (AppDetailPage* page = openFilledDetailPage(tour, filled)) {
                    show(tour, page);
                }
            },
            [](Tour& tour) {
                // Stops that open a popover or sheet leave it in shownComponent. It is deleted
                // first, before clearing the stack drops the page it was opened from.
                delete shownComponent;
                tour.root().stack().clear();
            }};
}

// The tour's own pictures come from the fake store on this machine, which the shared loader refuses.
ImageLoader& tourImages()
{
    // Built on the first call and kept until the program ends. The lambda is called on the spot so
    // that the option can be set before the fetcher is made. Since the media and viewer stops use
    // this one loader, its in-flight count tells them when their pictures have arrived.
    static ImageLoader loader([] {
        ArtworkFetcher::Options options;
        options.allowLoopbackHttp = true;
        return std::make_shared<ArtworkFetcher>(options);
    }());
    return loader;
}

// Numbers the pictures from 1, so a count of 3 gives the paths /tour-shots/1 to /tour-shots/3, and
// 0 gives an empty list. Equal counts give equal lists as long as KORVANE_WEB_URL stays the same,
// which screenshotViewerStop relies on to find its window again.
std::vector<std::string> tourScreenshots(int count)
{
    const std::string base = Environment::value("KORVANE_WEB_URL").value_or(std::string());
    std::vector<std::string> urls;
    for (int i = 1; i <= count; ++i) {
        urls.push_back(base + "/tour-shots/" + std::to_string(i) + "/392x696bb.png");
    }
    return urls;
}

// Takes its strings by value and moves them into the story. The link is therefore built from
// story.id, because `id` has been moved from by then.
EditorialStory tourStory(std::string id, std::string label, std::string title, std::optional<std::string> tagline,
                         std::optional<std::string> artwork, std::string colour)
{
    EditorialStory story;
    story.id = std::move(id);
    story.label = std::move(label);
    story.title = std::move(title);
    story.tagline = std::move(tagline);
    story.url = "https://apps.example.com/story/" + story.id;
    story.artworkTemplate = std::move(artwork);
    story.backgroundHex = std::move(colour);
    return story;
}

// The app page's screenshot strip and featured stories in a window of their own: a Mac page for an
// iPhone app, so its iPhone screenshots stand in, and three stories (one with artwork).
TourStop detailMediaStop()
{
    static QPointer<QWidget> window;
    return {
        QStringLiteral("detail-screenshots-featured"),
        [](Tour& tour) {
            window = new QWidget;
            window->setAttribute(Qt::WA_DeleteOnClose);
            window->setWindowTitle(QStringLiteral("App page sections"));
            ITunesApp app = tourApp(tour);
            app.kind = "software";
            // Six iPhone screenshots on an app whose state is opened for the Mac, which sets up
            // the fallback below.
            app.screenshotUrls = tourScreenshots(6);
            auto* state = new AppDetailState(app, std::string("us"), Platform::mac, tour.app.appState(), window);
            // The product page had none: the Mac page falls back to the iPhone screenshots.
            state->setScrapedScreenshots(std::vector<std::string>{});
            const std::string base = Environment::value("KORVANE_WEB_URL").value_or(std::string());
            // Each story leaves something out: the first has it all, the second has an empty label
            // and no artwork, and the third has no tagline, no artwork and a colour string that is
            // not valid hex. The braces in the artwork address are placeholders of the template
            // and have to stay as they are.
            state->setEditorialStories(
                {tourStory("1", "APPS WE LOVE", "Forecasts you can actually plan around",
                           "Our favourite weather apps this season", base + "/tour-story/{w}x{h}{c}.{f}", "#2A4D69"),
                 tourStory("2", "", "Stay dry on your commute", "Rain alerts that arrive before the rain", std::nullopt,
                           "#4B86B4"),
                 tourStory("3", "THE DAILY LIST", "Apps for storm chasers", std::nullopt, std::nullopt, "#zz")});
            auto* column = new QVBoxLayout(window);
            column->setContentsMargins(24, 24, 24, 24);
            column->setSpacing(28);
            column->addWidget(new ScreenshotsSection(*state, tourImages(), window));
            column->addWidget(new FeaturedStoriesSection(*state, tourImages(), window));
            column->addStretch(1);
            window->resize(1000, 760);
            window->show();
            // Waits after the window is shown, so that requests started by building or showing the
            // sections are counted too.
            waitFor([] { return tourImages().inFlightCount() == 0; });
        },
        [](Tour&) {
            if (window) {
                window->close();
            }
        }};
}

// The screenshot window on its second screenshot after a save, then zoomed in.
TourStop screenshotViewerStop(const QString& name, int zoomSteps)
{
    return {
        name,
        [zoomSteps](Tour& tour) {
            // The index counts from zero, so 1 is the second screenshot. Index, list and title
            // together also serve to find this window again when the stop is closed.
            ScreenshotViewer* viewer =
                ScreenshotWindows::open({1, tourScreenshots(5), tourApp(tour).trackName}, tourImages());
            viewer->move(0, 0);
            // With 0 steps the loop does nothing and the save message is shown instead. With 2
            // steps the factor is applied twice and no message appears, so one function serves
            // both stops.
            for (int i = 0; i < zoomSteps; ++i) {
                viewer->zoomBy(ScreenshotZoom::kZoomInFactor);
            }
            if (zoomSteps == 0) {
                viewer->showStatus(ScreenshotSaveResult::saved(5));
            }
            waitFor([] { return tourImages().inFlightCount() == 0; });
        },
        [](Tour& tour) {
            // No pointer is kept from opening, so the window is looked up with the same three
            // values. Changing the index, the count or the title in one place only would leave the
            // window open.
            if (ScreenshotViewer* viewer = ScreenshotWindows::find({1, tourScreenshots(5), tourApp(tour).trackName})) {
                viewer->close();
            }
        }};
}

} // namespace

// The app page's media, screenshot window and sections, empty and filled.
std::vector<TourStop> detailPageStops()
{
    // The stops run on windows of their own come first, followed by those that push a page in the
    // main window.
    std::vector<TourStop> stops;
    stops.push_back(detailMediaStop());
    stops.push_back(screenshotViewerStop(QStringLiteral("screenshot-viewer"), 0));
    stops.push_back(screenshotViewerStop(QStringLiteral("screenshot-viewer-zoomed"), 2));
    // The detail page's lower half.
    stops.push_back(detailLowerStop(
        QStringLiteral("detail-releases-ratings"),
        {DetailSection::whatsNew, DetailSection::versionHistory, DetailSection::ratings, DetailSection::reviews},
        false));
    // The only lower-section stop that unfolds its texts and reviews. The reviews come first, so
    // that the opened list starts at the top of the window.
    stops.push_back(detailLowerStop(QStringLiteral("detail-reviews-expanded"),
                                    {DetailSection::reviews, DetailSection::whatsNew}, true));
    stops.push_back(detailLowerStop(
        QStringLiteral("detail-purchases-information"),
        {DetailSection::inAppPurchases, DetailSection::description, DetailSection::information}, false));
    stops.push_back(detailFailuresStop());
    // The app detail page: the header on top, then the history and storefront sections, first as a
    // page knows nothing yet, then filled.
    stops.push_back(detailStop(QStringLiteral("detail-top-new"), false, [](Tour&, AppDetailPage*) {}));
    // The lower sections have to be filled before scrolling, since their new content changes how
    // far down the target lies.
    stops.push_back(detailStop(QStringLiteral("detail-lower"), true, [](Tour& tour, AppDetailPage* page) {
        fillLowerSections(tour, page->state());
        scrollToSection(page, "whatsNew");
    }));
    // Shows the history section without the made-up prices and ranks; "detail-history" below
    // scrolls to the same place on a filled page.
    stops.push_back(detailStop(QStringLiteral("detail-history-new"), false,
                               [](Tour&, AppDetailPage* page) { scrollToSection(page, "priceHistory"); }));
    stops.push_back(detailStop(QStringLiteral("detail-top"), true, [](Tour&, AppDetailPage*) {}));
    stops.push_back(detailStop(QStringLiteral("detail-history"), true,
                               [](Tour&, AppDetailPage* page) { scrollToSection(page, "priceHistory"); }));
    stops.push_back(detailStop(QStringLiteral("detail-storefronts"), true,
                               [](Tour&, AppDetailPage* page) { scrollToSection(page, "storefrontComparison"); }));
    stops.push_back(detailStop(QStringLiteral("detail-maintenance-popover"), true, [](Tour&, AppDetailPage* page) {
        // Both the header and its badge can be missing. The stop then just shows the page, and
        // shownComponent is left as it was.
        if (auto* header = page->findChild<DetailHeader*>(); header && header->maintenanceBadge()) {
            header->maintenanceBadge()->click();
            // Read after the click, which is what opens the popover.
            shownComponent = header->maintenanceBadge()->popover();
        }
    }));
    stops.push_back(detailStop(QStringLiteral("detail-price-table"), true, [](Tour&, AppDetailPage* page) {
        // showDetails has to come first, so that sheet() returns the sheet it opened, which the
        // stop's closing function then deletes.
        if (auto* section = page->findChild<PriceHistorySection*>()) {
            section->showDetails();
            shownComponent = section->sheet();
        }
    }));
    return stops;
}

} // namespace korvane::tour
