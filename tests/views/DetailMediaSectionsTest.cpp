/*
 * Checks the screenshot strip and the story cards of an app page by building each section over a
 * page state and comparing what it shows with what the state was given. A test fills a record or
 * the state, builds the section on it and reads its labels, its model rows or its painted pixels.
 * Tests that click, hover or measure thumbnails must first show the section in a window and wait
 * until it is exposed. Pictures pass through a loader that init() makes anew and cleanup() drains,
 * from a fake store that lives as long as the test object. Text, colour and height rules are
 * checked through static functions, without a window.
 */
#include "app/ImageLoader.h"
#include "components/HorizontalStrip.h"
#include "services/ArtworkFetcher.h"
#include "support/AppRecord.h"
#include "support/AppStateRig.h"
#include "support/FakeStore.h"
#include "support/ImageReplies.h"
#include "support/QtTestMain.h"
#include "views/detail/AppDetailState.h"
#include "views/detail/sections/EditorialStoryCardDelegate.h"
#include "views/detail/sections/FeaturedInSection.h"
#include "views/detail/sections/FeaturedStoriesModel.h"
#include "views/detail/sections/FeaturedStoriesSection.h"
#include "views/detail/sections/ScreenshotStripModel.h"
#include "views/detail/sections/ScreenshotThumbnailDelegate.h"
#include "views/detail/sections/ScreenshotsSection.h"

#include <QAbstractItemModelTester>
#include <QLabel>

using namespace korvane;
using namespace Qt::StringLiterals;

namespace {

// Turns a row's list into the string type of the record and the state. An empty list gives an
// empty vector, so a record field set from it holds a list without entries rather than no list at
// all.
std::vector<std::string> toStrings(const QStringList& list)
{
    std::vector<std::string> strings;
    for (const QString& text : list) {
        strings.push_back(text.toStdString());
    }
    return strings;
}

test::FakeReply png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // A QImage made from a size starts with undefined pixels, so it is filled before it is
    // encoded.
    image.fill(Qt::darkCyan);
    return test::pngReply(image);
}

// Leaves the label, tagline, artwork and colour at their defaults, so a test sets only the fields
// it is about. Without a url the story has no page to open.
EditorialStory story(std::string id, std::string title, std::optional<std::string> url = std::nullopt)
{
    EditorialStory made;
    made.id = std::move(id);
    made.title = std::move(title);
    made.url = std::move(url);
    return made;
}

} // namespace

/// The screenshot strip and the featured stories of the app page, over a page state the test fills.
class DetailMediaSectionsTest : public QObject
{
    Q_OBJECT

    test::AppStateRig m_app;
    // Shared by all tests and declared before the loader, so it is destroyed after it. Its answers
    // and recorded requests are not cleared between tests, which is why tests use paths of their
    // own.
    test::FakeStore m_fake;
    std::unique_ptr<ImageLoader> m_loader;

    // The state is built on m_app.state, which init() resets, so a page belongs to one test. Tests
    // declare it before the section that refers to it, and so the section is destroyed first.
    std::unique_ptr<AppDetailState> page(ITunesApp app, Platform platform)
    {
        return std::make_unique<AppDetailState>(std::move(app), std::string("us"), platform, *m_app.state);
    }

private slots:

    void init()
    {
        m_app.reset();
        ArtworkFetcher::Options options;
        // The pictures come from m_fake on this machine over plain HTTP, which the fetcher has to
        // be told to accept.
        options.allowLoopbackHttp = true;
        m_loader = std::make_unique<ImageLoader>(std::make_shared<ArtworkFetcher>(options));
    }

    void cleanup()
    {
        // No load may outlive its loader.
        QTRY_COMPARE(m_loader->inFlightCount(), std::size_t{0});
        // Reached only when the wait above succeeded, because a failed QTRY_COMPARE returns from
        // the function. The loader is then replaced by the next init().
        m_loader.reset();
    }

    // Each row gives the record's two lists, the platform of the page, whether the product page
    // was read and what it held, then the expected title and addresses. An empty expected list
    // means that the section is hidden, and the title is then not compared.
    void screenshotSectionStates_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("iphone");
        QTest::addColumn<QStringList>("ipad");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<bool>("pageRead");
        QTest::addColumn<QStringList>("scraped");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("shown");

        const QStringList phone = {u"https://s/p1.png"_s, u"https://s/p2.png"_s};
        const QStringList tablet = {u"https://s/t1.png"_s};
        const QStringList page = {u"https://s/w1.png"_s};
        QTest::newRow("mac app on a mac page, without the product page")
            << u"mac-software"_s << phone << QStringList() << u"mac"_s << false << QStringList() << u"Screenshots"_s
            << phone;
        // An iPhone or iPad app opened for the Mac shows its page for the platform it is sold for.
        QTest::newRow("phone app opened for the mac while the page is read: its own")
            << u"software"_s << phone << QStringList() << u"mac"_s << false << QStringList() << u"Screenshots"_s
            << phone;
        QTest::newRow("phone app opened for the mac, nothing on the product page: its own")
            << u"software"_s << phone << QStringList() << u"mac"_s << true << QStringList() << u"Screenshots"_s
            << phone;
        // The iPhone list is empty here, so the iPad list is the one left to show; the iPhone page
        // below falls back in the same way.
        QTest::newRow("iPad-only app opened for the mac: the iPad ones")
            << u"software"_s << QStringList() << tablet << u"mac"_s << true << QStringList() << u"Screenshots"_s
            << tablet;
        // The record has no screenshots of its own, so the single address from the product page is
        // what must appear.
        QTest::newRow("mac app page with product-page screenshots")
            << u"mac-software"_s << QStringList() << QStringList() << u"mac"_s << true << page << u"Screenshots"_s
            << page;
        QTest::newRow("iphone page with only iPad screenshots in the record")
            << u"software"_s << QStringList() << tablet << u"iphone"_s << false << QStringList() << u"Screenshots"_s
            << tablet;
        QTest::newRow("iphone page with nothing anywhere: hidden")
            << u"software"_s << QStringList() << QStringList() << u"iphone"_s << true << QStringList() << QString()
            << QStringList();
        QTest::newRow("mac page with nothing anywhere: hidden although it falls back")
            << u"software"_s << QStringList() << QStringList() << u"mac"_s << true << QStringList() << QString()
            << QStringList();
    }

    void screenshotSectionStates()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, iphone);
        QFETCH(QStringList, ipad);
        QFETCH(QString, platform);
        QFETCH(bool, pageRead);
        QFETCH(QStringList, scraped);
        QFETCH(QString, title);
        QFETCH(QStringList, shown);

        ITunesApp app = test::appRecord(5, "Acme Notes");
        app.kind = kind.toStdString();
        app.screenshotUrls = toStrings(iphone);
        app.ipadScreenshotUrls = toStrings(ipad);
        // Any platform text other than "mac" counts as iPhone; the rows use just these two.
        auto state = page(app, platform == u"mac"_s ? Platform::mac : Platform::iphone);
        ScreenshotsSection section(*state, *m_loader);
        // Attached before the state changes, so the tester also checks the signals the model sends
        // when the scraped list arrives, not just its final rows.
        QAbstractItemModelTester tester(section.strip().model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // An empty scraped list is not the same as none: setting it says the product page was read
        // and had nothing, while skipping the call leaves the page as not yet read.
        if (pageRead) {
            state->setScrapedScreenshots(toStrings(scraped));
        }
        QCOMPARE(section.shown().urls, toStrings(shown));
        // Screenshots lead the page when there are some. With none, another section must come
        // first, so this one comparison covers both the shown and the hidden rows.
        QCOMPARE(state->shownSections().front() == DetailSection::screenshots, !shown.isEmpty());
        QCOMPARE(section.strip().model()->rowCount(), shown.size());
        if (!shown.isEmpty()) {
            QCOMPARE(section.title().text(), title);
            // The section is never shown in this test, so isVisible() would be false for each
            // child. isVisibleTo() asks whether the note would appear once the section does.
            QCOMPARE(section.note().isVisibleTo(&section), title.endsWith(u"(iPhone)"_s));
            QCOMPARE(section.note().text(), u"Apple publishes no Mac screenshots for this app."_s);
        }
    }

    void aClickOpensTheWindowAtThatScreenshotWithTheWholeList()
    {
        ITunesApp app = test::appRecord(5, "Acme Notes");
        // The first and third address are equal on purpose: a lookup of the position by address
        // would give 0 for the third thumbnail, where 2 is expected. No picture is served for
        // these paths.
        app.screenshotUrls = {m_fake.url("/none/a.png"), m_fake.url("/none/b.png"), m_fake.url("/none/a.png")};
        auto state = page(app, Platform::iphone);
        ScreenshotsSection section(*state, *m_loader);
        std::vector<ScreenshotSelection> opened;
        // The opener only records the selection, so no full-size window appears during the test.
        section.setOpener([&opened](const ScreenshotSelection& selection) { opened.push_back(selection); });
        section.resize(900, 320);
        section.show();
        QVERIFY(QTest::qWaitForWindowExposed(&section, korvane::test::kUnhurriedWaitMs));

        // A screenshot listed twice has two thumbnails, each opening its own position.
        QCOMPARE(section.strip().model()->rowCount(), 3);
        QCOMPARE(section.strip().model()->index(2, 0).data(Qt::ToolTipRole).toString(), u"Click to view full size"_s);
        // visualRect() is in viewport coordinates, so the click goes to the viewport and not to
        // the strip itself.
        const QRect third = section.strip().visualRect(section.strip().model()->index(2, 0));
        QTest::mouseClick(section.strip().viewport(), Qt::LeftButton, {}, third.center());
        QCOMPARE(opened.size(), std::size_t{1});
        QCOMPARE(opened[0].index, 2);
        QCOMPARE(opened[0].urls, *app.screenshotUrls);
        QCOMPARE(opened[0].appName, std::string("Acme Notes"));

        section.strip().setFocus();
        // Row 1 differs from the row clicked before, so the index checked below proves that Return
        // opens the current thumbnail and not the last one opened.
        section.strip().setCurrentIndex(section.strip().model()->index(1, 0));
        QTest::keyClick(&section.strip(), Qt::Key_Return);
        QCOMPARE(opened.size(), std::size_t{2});
        QCOMPARE(opened[1].index, 1);
    }

    // The address asked for is scaled to a height of 900: 392 × 900 / 696 is 506.9, so 392x696
    // becomes 507x900. The thumbnail is 280 tall, and 392 × 280 / 696 is 157.7, which gives the
    // 158 expected below.
    void thumbnailsAskFor900PixelsAndTakeTheImagesWidth()
    {
        // Only the first screenshot is served, and only at the rewritten address. The picture
        // itself is 392 by 696, which is enough because the thumbnail's width depends on its
        // proportions.
        m_fake.answer("/shots/1/507x900bb.png", png(392, 696));
        ITunesApp app = test::appRecord(5, "Acme Notes");
        app.screenshotUrls = {m_fake.url("/shots/1/392x696bb.png"), m_fake.url("/shots/2/392x696bb.png")};
        auto state = page(app, Platform::iphone);
        ScreenshotsSection section(*state, *m_loader);
        QAbstractItemModelTester tester(section.strip().model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        section.resize(900, 320);
        section.show();
        QVERIFY(QTest::qWaitForWindowExposed(&section, korvane::test::kUnhurriedWaitMs));
        const QModelIndex first = section.strip().model()->index(0, 0);
        const QModelIndex missing = section.strip().model()->index(1, 0);
        // The placeholder is 220 wide; the loaded thumbnail is 280 tall at its own aspect ratio.
        QTRY_COMPARE(section.strip().visualRect(first).width(), 158 + ScreenshotThumbnailDelegate::kGap);
        QCOMPARE(section.strip().visualRect(first).height(), 280);
        // The second picture's placeholder width would also be right while it is still loading.
        // Waiting until nothing is in flight makes the next check one about a load that has ended
        // without a picture.
        QTRY_VERIFY(m_loader->inFlightCount() == 0);
        QCOMPARE(section.strip().visualRect(missing).width(), 220 + ScreenshotThumbnailDelegate::kGap);
        bool askedAt900 = false;
        for (const auto& request : m_fake.requests()) {
            // Requests of earlier tests may be in the list too, so it is searched for the one path
            // instead of being compared as a whole.
            askedAt900 = askedAt900 || request.path == "/shots/1/507x900bb.png";
        }
        QVERIFY(askedAt900);
    }

    void storyCountReadsAsStories_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("one") << 1 << u"1 story"_s;
        QTest::newRow("two") << 2 << u"2 stories"_s;
        // Eleven ends in the digit 1 and still takes the plural, so a rule that looks at the last
        // digit would fail here.
        QTest::newRow("eleven") << 11 << u"11 stories"_s;
    }

    void storyCountReadsAsStories()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(FeaturedStoriesSection::countText(count), text);
    }

    void storyArtworkAndColour()
    {
        EditorialStory made = story("1", "Title");
        QCOMPARE(FeaturedStoriesModel::artworkURL(made), std::nullopt);
        made.artworkTemplate = "https://a/img/{w}x{h}{c}.{f}?b={w}x{h}{c}.{f}";
        // The run {w}x{h}{c}.{f} is filled in wherever it occurs, here twice, as 520x320bb.jpg.
        QCOMPARE(FeaturedStoriesModel::artworkURL(made), std::string("https://a/img/520x320bb.jpg?b=520x320bb.jpg"));
        made.artworkTemplate = "https://a/img/{w}x{h}.{f}";
        // Without {c} the run does not match, and the template comes back unchanged, with no
        // single placeholder filled in.
        QCOMPARE(FeaturedStoriesModel::artworkURL(made), std::string("https://a/img/{w}x{h}.{f}"));

        // 1A, 2B and 3C in hexadecimal are 26, 43 and 60. The leading # is optional and the case
        // of the digits does not matter.
        const QColor expected = QColor::fromRgb(26, 43, 60);
        for (const char* same : {"#1A2B3C", "1a2b3c", "#1a2B3c"}) {
            QCOMPARE(FeaturedStoriesModel::backgroundColor(std::string(same)), expected);
        }
        // A colour needs exactly six hexadecimal digits after at most one #. The three-digit form
        // is refused too, as is 0x1A2B, which has six characters but an x among them.
        for (const char* none : {"#abc", "12345", "1234567", "#12345g", "", "##1A2B3C", "0x1A2B"}) {
            QVERIFY2(!FeaturedStoriesModel::backgroundColor(std::string(none)), none);
        }
        QVERIFY(!FeaturedStoriesModel::backgroundColor(std::nullopt));
    }

    void cardsShowEveryStoryAndOpenOnlyHttpsPages()
    {
        ITunesApp app = test::appRecord(5, "Acme Notes");
        auto state = page(app, Platform::iphone);
        FeaturedStoriesSection section(*state, *m_loader);
        std::vector<QUrl> opened;
        section.stories().setLinkOpener([&opened](const QUrl& url) { opened.push_back(url); });
        QAbstractItemModelTester tester(section.stories().strip().model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);

        EditorialStory coloured = story("a", "<b>Apps We Love</b>", "https://apps.example.com/story/1");
        // Cards load their artwork; this one is not served, so the card keeps its colour.
        coloured.artworkTemplate = m_fake.url("/story/{w}x{h}{c}.{f}");
        coloured.backgroundHex = "#1A2B3C";
        // The four links are https, http, javascript and none. All four stories get a card, but
        // only the first may reach the opener.
        std::vector<EditorialStory> stories = {coloured, story("b", "Plain web", "http://apps.example.com/story/2"),
                                               story("c", "Script", "javascript:alert(1)"), story("d", "No link")};
        // Set after the section was built, so the count and the cards must follow the state's
        // change.
        state->setEditorialStories(stories);
        QCOMPARE(section.count().text(), u"4 stories"_s);
        const auto& model = section.stories().model();
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(model.stories(), stories);
        // Store text in the tip is plain text, which the application's tool tip shows as written, never as
        // markup.
        const QString tip = model.index(0, 0).data(Qt::ToolTipRole).toString();
        QVERIFY2(tip.contains(u"Read “<b>Apps We Love</b>” in the App Store"_s), qPrintable(tip));

        section.resize(1200, 400);
        section.show();
        QVERIFY(QTest::qWaitForWindowExposed(&section, korvane::test::kUnhurriedWaitMs));
        HorizontalStrip& strip = section.stories().strip();
        for (int row = 0; row < 4; ++row) {
            // The rectangle is asked for again on each turn, so the click still hits its card if
            // the strip scrolled after an earlier one.
            QTest::mouseClick(strip.viewport(), Qt::LeftButton, {}, strip.visualRect(model.index(row, 0)).center());
        }
        QCOMPARE(opened, std::vector<QUrl>{QUrl(u"https://apps.example.com/story/1"_s)});

        // Without artwork the card's picture is the story's own colour.
        const QRect card = strip.visualRect(model.index(0, 0));
        const QImage shot = strip.viewport()->grab().toImage();
        // A point 40 pixels in from the card's top left corner lies on its picture, which shows
        // #1A2B3C as 26, 43, 60 because the artwork was not served.
        QCOMPARE(QColor(shot.pixel(card.left() + 40, card.top() + 40)), QColor::fromRgb(26, 43, 60));

        // The pointer over a card lifts it; leaving puts it back.
        QTest::mouseMove(strip.viewport(), strip.visualRect(model.index(1, 0)).center());
        QTRY_COMPARE(section.stories().hover().hovered(), std::optional<std::int64_t>(1));
        QEvent leave(QEvent::Leave);
        // sendEvent() delivers the event before it returns, so the hover is compared at once,
        // whereas the mouse move above needs a wait.
        QCoreApplication::sendEvent(strip.viewport(), &leave);
        QCOMPARE(section.stories().hover().hovered(), std::nullopt);
    }

    void cardHeightFollowsItsTexts()
    {
        EditorialStory titleOnly = story("a", "Title");
        EditorialStory emptyLabel = titleOnly;
        // A label that is present but empty must take no room, just like a missing one.
        emptyLabel.label = "";
        EditorialStory withLabel = titleOnly;
        withLabel.label = "APPS WE LOVE";
        EditorialStory withTagline = titleOnly;
        withTagline.tagline = "A tagline";
        // The 400 letters form one word without a break, followed by words that can wrap, so both
        // kinds of overlong title are measured.
        EditorialStory longTitle = story("b", std::string(400, 'w') + " words that wrap across many many lines");
        const int base = EditorialStoryCardDelegate::cardHeight(titleOnly);
        QCOMPARE(EditorialStoryCardDelegate::cardHeight(emptyLabel), base);
        QVERIFY(EditorialStoryCardDelegate::cardHeight(withLabel) > base);
        QVERIFY(EditorialStoryCardDelegate::cardHeight(withTagline) > base);
        // A title never takes more than two lines.
        QVERIFY(EditorialStoryCardDelegate::cardHeight(longTitle) < base + 2 * QFontMetrics(QFont()).lineSpacing() + 8);
    }
};

// The test class is declared in a .cpp, so its moc file has to be included below for the Q_OBJECT
// code to be built.
KORVANE_QTEST_MAIN(DetailMediaSectionsTest)
#include "DetailMediaSectionsTest.moc"
