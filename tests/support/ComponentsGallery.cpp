// Shows the result list in its three layouts under the filter bar and the two pickers, with made-up
// apps whose icons and screenshots are put in the artwork cache beforehand, and writes one picture
// of each: "components-gallery <folder> [dark]". Run it under a display (Xvfb) to look at the views.

#include "app/AppDefaults.h"
#include "app/AppState.h"
#include "app/ImageLoader.h"
#include "components/AppResultsView.h"
#include "components/CountryPicker.h"
#include "components/FilterBar.h"
#include "components/PlatformPicker.h"
#include "platform/DiskCache.h"
#include "services/ArtworkAddress.h"
#include "services/ArtworkFetcher.h"
#include "services/ShowcasePreview.h"
#include "support/DesktopPalettes.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QPainter>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

using namespace korvane;

namespace {

// One name per made-up app. Each contains a space, and the icon shows its first letter.
const char* const kNames[] = {"Quillpad Notes",  "Harbor Mail",         "Lumen Photo Lab", "Tally Budget",
                              "Orbit Tasks",     "Cinder Video Studio", "Brightline PDF",  "Fjord Weather",
                              "Pocket Synth",    "Marble Maze Deluxe",  "Sprout Garden",   "Atlas Offline Maps",
                              "Ledger Invoices", "Kestrel Browser",     "Nimbus Drive",    "Paperfold Scanner"};
const char* const kGenres[] = {"Productivity", "Business", "Photo & Video", "Finance", "Utilities", "Games"};

// Puts the picture where the artwork fetcher finds it before it would go to the network.
void writeImage(DiskCache& cache, const std::string& url, const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // The address itself is the key, so it must be exactly the string that will be asked for
    // later.
    cache.write(url, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// Draws a gradient with the app's initial on it. The hue moves 47 degrees per index and wraps at
// 360, so neighbours differ clearly: index 8 gives 376, that is 16, and the gradient ends 40
// degrees further at 56.
QImage icon(int side, int index)
{
    QImage image(side, side, QImage::Format_ARGB32);
    QPainter painter(&image);
    QLinearGradient fill(0, 0, side, side);
    fill.setColorAt(0, QColor::fromHsv(index * 47 % 360, 150, 250));
    fill.setColorAt(1, QColor::fromHsv((index * 47 + 40) % 360, 200, 180));
    painter.fillRect(image.rect(), fill);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(side / 2);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignCenter, QString(QLatin1Char(kNames[index % 16][0])));
    return image;
}

// Draws a pale page with a header bar and six grey lines of text. The header keeps the app's own
// hue, while the page number shifts the background by 20 degrees, so the pages of one app can be
// told apart. All sizes are fractions of the picture: at a height of 600 the lines start at 120
// and follow every 60 pixels.
QImage screenshot(int width, int height, int index, int page)
{
    QImage image(width, height, QImage::Format_ARGB32);
    QPainter painter(&image);
    painter.fillRect(image.rect(), QColor::fromHsv((index * 47 + page * 20) % 360, 60, 245));
    painter.fillRect(QRect(0, 0, width, height / 8), QColor::fromHsv(index * 47 % 360, 170, 200));
    for (int line = 0; line < 6; ++line) {
        painter.fillRect(QRect(width / 10, height / 5 + line * height / 10, width * 7 / 10, height / 30),
                         QColor(0, 0, 0, 40));
    }
    return image;
}

// Varies the apps by remainders of the index, so that one list mixes the cases a row has to draw:
// free and paid, rated and unrated, new and old, with and without badge, tagline or screenshots.
// The ids run from 900000 to 900015, and main() refers to some of them by number.
std::vector<ITunesApp> makeApps()
{
    std::vector<ITunesApp> apps;
    const Date now = Date::now();
    for (int i = 0; i < 16; ++i) {
        ITunesApp app;
        app.trackId = 900000 + i;
        app.trackName = kNames[i];
        // The first word of the name becomes the seller, as in "Harbor Software Ltd" for "Harbor
        // Mail".
        app.sellerName = std::string(kNames[i]).substr(0, std::string(kNames[i]).find(' ')) + " Software Ltd";
        app.primaryGenreName = kGenres[i % 6];
        app.kind = "software";
        // Every third app is free, starting with the first; the others cost 2.99 plus their index,
        // so app 1 is 3.99.
        app.price = i % 3 == 0 ? 0.0 : 2.99 + i;
        app.currency = "USD";
        // App 5 has no rating at all, while app 7 has an average with a count of zero.
        if (i != 5) {
            app.averageUserRating = 3.1 + (i % 8) * 0.25;
            // Grows with the square of the position, from 1320 for the first app to 337920 for the
            // last, to show both short and long counts.
            app.userRatingCount = i == 7 ? 0 : 120 * (i + 1) * (i + 1) * 11;
        }
        app.releaseDate = now.addingSeconds(-kSecondsPerDay * (i % 4 == 1 ? 20 : 900));
        app.hasInAppPurchases = i % 2 == 0;
        // Apps with an even index have purchases, and each of them has either a subscription or an
        // unlock purchase, never both.
        app.hasSubscription = i % 4 == 0;
        app.hasUnlockPurchase = i % 4 == 2;
        if (i % 5 == 1) {
            app.editorialBadge = "Editors' Choice";
        }
        if (i % 3 == 1) {
            app.tagline = "Everything you need, nothing you don't";
        }
        const std::string base = "https://is1-ssl.mzstatic.com/image/thumb/gallery/" + std::to_string(i);
        app.artworkUrl512 = base + "/icon/512x512bb.png";
        // Indexes 3, 7, 11 and 15 get a single wide screenshot, app 6 gets none, and the rest get
        // four tall ones.
        if (i % 4 == 3) {
            app.screenshotUrls = std::vector<std::string>{base + "/wide/1280x800bb.png"};
        } else if (i != 6) {
            app.screenshotUrls = std::vector<std::string>{base + "/s1/392x696bb.png", base + "/s2/392x696bb.png",
                                                          base + "/s3/392x696bb.png", base + "/s4/392x696bb.png"};
        }
        apps.push_back(std::move(app));
    }
    return apps;
}

void fillCache(DiskCache& fetcher, const std::vector<ITunesApp>& apps)
{
    for (std::size_t i = 0; i < apps.size(); ++i) {
        const int index = static_cast<int>(i);
        // Three icon sides and their doubles. A side that is not listed here has no picture in the
        // cache.
        for (int side : {44, 64, 96, 88, 128, 192}) {
            writeImage(fetcher, resizedSquareArtwork(*apps[i].artworkUrl512, side), icon(side, index));
        }
        // Takes the addresses from the preview code instead of building them here, so the cached
        // keys follow its choice of pictures and sizes.
        const auto preview = ShowcasePreview::content(apps[i], Platform::iphone, std::nullopt);
        int page = 0;
        for (const auto& url : preview.urls) {
            const bool wide = preview.kind == ShowcasePreview::Kind::landscape;
            writeImage(fetcher, url, wide ? screenshot(1200, 750, index, page) : screenshot(338, 600, index, page));
            ++page;
        }
    }
}

// Until the pictures the page asked for are loaded: none in flight a few polls in a row, as a shown
// row asks for its picture only once laid out. The cap keeps a load that never ends from holding up
// the gallery.
void settle(QWidget& window, ImageLoader& loader)
{
    constexpr int kDonePolls = 3;
    QElapsedTimer timer;
    timer.start();
    int done = 0;
    while (done < kDonePolls && timer.elapsed() < 20000) {
        // Runs the event loop for 20 ms, which lets loads finish and widgets lay themselves out
        // between two looks at the loader.
        QEventLoop poll;
        QTimer::singleShot(20, &poll, &QEventLoop::quit);
        poll.exec();
        QCoreApplication::sendPostedEvents();
        // A single busy poll starts the count again, so only three idle polls in a row end the
        // wait.
        done = loader.inFlightCount() == 0 ? done + 1 : 0;
    }
    window.repaint();
    QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc < 2) {
        fprintf(stderr, "usage: components-gallery <folder> [dark]\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    const bool dark = argc > 2 && QByteArray(argv[2]) == "dark";
    // Fusion is drawn by Qt itself and follows the palette, so the dark palette below takes effect
    // whatever the desktop's style is.
    application.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    if (dark) {
        application.setPalette(test::darkDesktopPalette());
    }

    // A temporary folder holds both the pictures and the defaults file, and is removed when main()
    // returns.
    QTemporaryDir cache;
    ArtworkFetcher::Options options;
    options.cacheDir = cache.path().toStdString();
    auto fetcher = std::make_shared<ArtworkFetcher>(options);
    const auto apps = makeApps();
    // Opened on the fetcher's folder with the fetcher's limits, so what is written here is what
    // the fetcher looks up.
    DiskCache disk({options.cacheDir, options.maxDiskBytes, options.maxImageBytes});
    fillCache(disk, apps);
    ImageLoader loader(fetcher);

    AppDefaults defaults(std::filesystem::path(cache.path().toStdString()) / "defaults.json");
    AppState state(defaults);
    state.setPlatform(Platform::iphone);
    state.setCountry("gb");

    // Declared after the loader, the defaults and the state, so it is destroyed before them: its
    // child widgets are given references or pointers to all three. The widgets made with plain new
    // below belong to this window.
    QWidget window;
    window.setWindowTitle(QStringLiteral("Korvane components"));
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(16, 8, 16, 0);
    toolbar->addWidget(new PlatformPicker(state, &window));
    toolbar->addStretch();
    toolbar->addWidget(new CountryPicker(state, &window));
    column->addLayout(toolbar);
    auto* bar = new FilterBar(state, &window);
    // These filters only dress the bar; the results view is handed all sixteen apps, whether they
    // match or not.
    AppFilters filters;
    filters.maxPrice = 9.99;
    filters.minRating = 4;
    filters.purchases = PurchaseFilter::noSubscription;
    bar->setFilters(filters);
    bar->setSort(SortOrder::popularity);
    bar->setResultsLayout(ResultsLayout::grid);
    bar->setCounts(static_cast<std::int64_t>(apps.size()), 42);
    bar->setEnriching(true);
    column->addWidget(bar);
    AppResultsView::Dependencies dependencies;
    dependencies.loader = &loader;
    dependencies.defaults = &defaults;
    auto* results = new AppResultsView(state, dependencies, &window);
    results->setApps(apps, {state.country(), state.platform()});
    results->setShowsRank(true);
    // Keyed by track id. App 900003 is left out, so a row without a movement appears among those
    // that have one, and the 1500 tries a wide number.
    results->setMovement({{900000, RankChange::up(3)},
                          {900001, RankChange::newEntry()},
                          {900002, RankChange::down(12)},
                          {900004, RankChange::up(1500)}});
    // App 900001 has a movement as well, so one row shows both marks together.
    results->setOwnedIds({900001, 900003, 900008});
    column->addWidget(results, 1);
    QObject::connect(bar, &FilterBar::resultsLayoutChanged, results, &AppResultsView::setResultsLayout);

    window.resize(1180, 860);
    window.show();
    const QString suffix = dark ? QStringLiteral("-dark") : QString();
    for (ResultsLayout layout : kAllResultsLayouts) {
        bar->setResultsLayout(layout);
        // Set on the view directly and not left to the bar's signal: the bar was already given the
        // grid layout before the connection was made.
        results->setResultsLayout(layout);
        settle(window, loader);
        // A second round, because the repaint that ends the first can lay out rows that only then
        // ask for their pictures.
        settle(window, loader);
        // The layout's raw value names the picture, with "-dark" added for the dark palette, so a
        // light and a dark run can share a folder.
        const QString file =
            folder + QLatin1Char('/') + QString::fromUtf8(rawValue(layout)) + suffix + QStringLiteral(".png");
        window.grab().save(file);
        printf("%s\n", qPrintable(file));
    }
    return 0;
}
