/*
 * Tests the screenshot window: paging, zoom, the names of saved files and saving one or all
 * screenshots. viewer builds a window whose file panels answer from m_chosenFile and
 * m_chosenFolder and whose delayed actions are collected in m_scheduled, so a test decides what
 * the user picks and when time passes. Pictures come from the fake store through m_loader, and a
 * path that a test has not answered is a failed download. init resets all this before each test.
 * The last tests open their windows through ScreenshotWindows instead, two of them with real
 * dialogs.
 */
#include "views/screenshots/ScreenshotViewer.h"

#include "app/ImageLoader.h"
#include "components/Contrast.h"
#include "services/ArtworkFetcher.h"
#include "support/FakeStore.h"
#include "support/FileSizeLimit.h"
#include "support/QtTestMain.h"
#include "support/SaveDialogs.h"
#include "support/SheetLook.h"
#include "views/screenshots/OverlayButton.h"
#include "views/screenshots/ScreenshotCanvas.h"
#include "views/screenshots/ScreenshotFiles.h"
#include "views/screenshots/ScreenshotWindows.h"

#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

using namespace korvane;
using namespace Qt::StringLiterals;

namespace {

// The body is plain text and only the content type says PNG. That is enough for saving, where the
// tests compare the file's bytes with this text.
test::FakeReply image(const char* bytes)
{
    test::FakeReply reply = test::FakeReply::withStatus(200, bytes);
    reply.contentType = "image/png";
    return reply;
}

// A file that cannot be opened reads as empty, just like an empty file, so compare with a text
// that has something in it when the file's existence matters.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Lists hidden and system entries too, so nothing written under an odd name goes unnoticed. QDir
// counts a link that leads nowhere as a system entry. Sorted by name, so lists can be compared
// directly.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
}

} // namespace

/// The screenshot window: paging, zoom, saving one and all screenshots against the fake store.
class ScreenshotViewerTest : public QObject
{
    Q_OBJECT

    // Each test answers its own paths.
    std::unique_ptr<test::FakeStore> m_store;
    // Viewers hold a plain pointer to it, so those a test makes have to be gone before cleanup
    // drops it.
    std::unique_ptr<ImageLoader> m_loader;
    // Each delay with its action, in the order they were asked for. Nothing here runs until a test
    // calls the action itself.
    std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> m_scheduled;
    // What the file panel answers; empty means that the user cancelled.
    std::optional<QString> m_chosenFile;
    // The same for the folder panel of Save All.
    std::optional<QString> m_chosenFolder;
    // One entry for each time the file panel opened, with the name it was offered. Empty therefore
    // proves that nobody was asked.
    QStringList m_suggested;
    // How often the folder panel was opened, cancelled ones included.
    int m_folderAsked = 0;
    // Called while a panel is open, before it answers, so a test can look at the window in that
    // state.
    std::function<void()> m_whilePanelOpen;

    // Makes a window that is not yet shown, with the recorded panels and timers. Its callbacks use
    // this fixture's members, so it must not outlive the test.
    std::unique_ptr<ScreenshotViewer> viewer(std::vector<std::string> urls, int index = 0,
                                             std::string appName = "Acme Notes")
    {
        ScreenshotViewer::Dependencies dependencies;
        dependencies.loader = m_loader.get();
        ScreenshotPanels panels;
        panels.chooseFile = [this](const QString& suggested) {
            m_suggested << suggested;
            if (m_whilePanelOpen) {
                m_whilePanelOpen();
            }
            return m_chosenFile;
        };
        panels.chooseFolder = [this](int) {
            ++m_folderAsked;
            if (m_whilePanelOpen) {
                m_whilePanelOpen();
            }
            return m_chosenFolder;
        };
        dependencies.panels = panels;
        dependencies.schedule = [this](std::chrono::milliseconds delay, std::function<void()> action) {
            m_scheduled.emplace_back(delay, std::move(action));
        };
        auto made = std::make_unique<ScreenshotViewer>(ScreenshotSelection{index, std::move(urls), std::move(appName)},
                                                       std::move(dependencies));
        // A fixed size gives the zoom and drag tests room around the middle of the canvas.
        made->resize(1000, 700);
        return made;
    }

    // Addresses of small pictures, numbered from 1, so index 0 is /shots/1. The viewer loads the
    // 1352x2400bb size of them instead, and that is the path a test has to answer.
    std::vector<std::string> shots(int count)
    {
        std::vector<std::string> urls;
        for (int i = 1; i <= count; ++i) {
            urls.push_back(m_store->url("/shots/" + std::to_string(i) + "/392x696bb.png"));
        }
        return urls;
    }

    // Key events go to the active window, so tests that send keys or read visibility show it this
    // way. A failed wait ends this helper and marks the test failed, but the caller carries on.
    static void showActive(QWidget& widget)
    {
        widget.show();
        widget.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&widget, korvane::test::kUnhurriedWaitMs));
    }

    // Finds a part of the window by object name, as an OverlayButton unless another type is given.
    // Null when the name is missing or belongs to another type, which is how a test shows that a
    // button does not exist.
    template <class T = OverlayButton>
    static T* child(const QWidget& viewer, const char* name)
    {
        return viewer.findChild<T*>(QLatin1String(name));
    }

    static QString counter(const QWidget& viewer) { return child<QLabel>(viewer, "screenshotCounter")->text(); }

    // The zoom level is the text of the button that returns to actual size.
    static QString percent(const QWidget& viewer) { return child(viewer, "actualSize")->text(); }

private slots:

    // Clears the recorded answers and calls, so a panel cancels unless the test sets a choice. The
    // store is new each time, which also drops all answers of the test before.
    void init()
    {
        ArtworkFetcher::Options options;
        // Lets the fetcher load from the fake store, which runs on this machine over plain HTTP.
        options.allowLoopbackHttp = true;
        m_loader = std::make_unique<ImageLoader>(std::make_shared<ArtworkFetcher>(options));
        m_scheduled.clear();
        m_chosenFile.reset();
        m_chosenFolder.reset();
        m_suggested.clear();
        m_folderAsked = 0;
        m_whilePanelOpen = nullptr;
        m_store = std::make_unique<test::FakeStore>();
    }

    // Waits for running downloads before the loader goes. The store is still there to finish them,
    // since init is what replaces it.
    void cleanup()
    {
        QTRY_COMPARE(m_loader->inFlightCount(), std::size_t{0});
        m_loader.reset();
    }

    // Rows for the number, the app's name and the extension. The number is the index plus one,
    // padded to two digits for 12 or 100 screenshots but not for 9.
    void suggestedFileNames_data()
    {
        QTest::addColumn<QString>("appName");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("name");

        const QString jpg = u"https://is1.example.com/a/2400x2400bb.jpg"_s;
        QTest::newRow("third of twelve") << u"Acme Notes"_s << 2 << 12 << jpg << u"Acme Notes — Screenshot 03.jpg"_s;
        QTest::newRow("third of nine") << u"Acme Notes"_s << 2 << 9 << jpg << u"Acme Notes — Screenshot 3.jpg"_s;
        // Without a usable name the dash goes too, and without an extension in the address the
        // file becomes a .png.
        QTest::newRow("no name, no extension")
            << QString() << 2 << 5 << u"https://is1.example.com/a/image"_s << u"Screenshot 3.png"_s;
        // Slash and colon each turn into a dash, so the name can form no path.
        QTest::newRow("slash and colon") << u"A/B: C"_s << 0 << 2 << jpg << u"A-B- C — Screenshot 1.jpg"_s;
        QTest::newRow("only spaces") << u"   "_s << 0 << 2 << jpg << u"Screenshot 1.jpg"_s;
        QTest::newRow("a path in the name")
            << u"../../etc/passwd"_s << 0 << 1 << jpg << u"..-..-etc-passwd — Screenshot 1.jpg"_s;
        // Control characters vanish instead of becoming dashes, and the space at the end is
        // trimmed.
        QTest::newRow("control characters and NUL")
            << (u"\nEvil"_s + QChar(0) + u"Na\u0007me\t "_s) << 0 << 1 << jpg << u"EvilName — Screenshot 1.jpg"_s;
        QTest::newRow("hundredth of a hundred") << u"X"_s << 99 << 100 << jpg << u"X — Screenshot 100.jpg"_s;
        QTest::newRow("fifth of a hundred") << u"X"_s << 4 << 100 << jpg << u"X — Screenshot 05.jpg"_s;
        QTest::newRow("query is not the extension")
            << u"X"_s << 0 << 1 << u"https://h/a/1.webp?name=evil.sh"_s << u"X — Screenshot 1.webp"_s;
        // Decoded, this extension would hold slashes, so it is refused as a whole and .png is
        // used.
        QTest::newRow("encoded slash in the extension")
            << u"X"_s << 0 << 1 << u"https://h/a/1.a%2F..%2Fb"_s << u"X — Screenshot 1.png"_s;
        QTest::newRow("long extension") << u"X"_s << 0 << 1 << u"https://h/a/1.extension"_s
                                        << u"X — Screenshot 1.png"_s;
        QTest::newRow("spaced extension") << u"X"_s << 0 << 1 << u"https://h/a/1.j%20g"_s << u"X — Screenshot 1.png"_s;
        // An extension is taken over as it is written, without changing its case.
        QTest::newRow("upper-case extension kept")
            << u"X"_s << 0 << 1 << u"https://h/a/1.JPEG"_s << u"X — Screenshot 1.JPEG"_s;
        // A dash at the front is dropped, as such a name reads like an option on a command line.
        // The colon in the next row becomes a dash first and is then dropped as well.
        QTest::newRow("a leading dash") << u"-rf"_s << 0 << 1 << jpg << u"rf — Screenshot 1.jpg"_s;
        QTest::newRow("a leading colon") << u":x"_s << 0 << 1 << jpg << u"x — Screenshot 1.jpg"_s;
        // 255 bytes at most, cut between characters of the name: the number stays.
        QTest::newRow("longer than a file name")
            << QString(130, QChar(0xE9)) << 0 << 1 << jpg << QString(115, QChar(0xE9)) + u"… — Screenshot 1.jpg"_s;
    }

    // The long row works out in UTF-8 bytes: 115 letters of 2 bytes are 230, and the ellipsis, the
    // dash with its spaces and "Screenshot 1.jpg" add 24, which makes 254. One more letter would
    // give 256, over the 255 a file name may have.
    void suggestedFileNames()
    {
        QFETCH(QString, appName);
        QFETCH(int, index);
        QFETCH(int, count);
        QFETCH(QString, url);
        QFETCH(QString, name);
        QCOMPARE(ScreenshotFiles::suggestedFileName(appName, index, count, url.toStdString()), name);
    }

    // Takes the free names one after another in a real folder. The second file gets " 2" before
    // its extension, and the numbering goes on from there up to 99.
    void freeNamesNeverReplaceAFile()
    {
        QTemporaryDir folder;
        const std::filesystem::path root = folder.path().toStdString();
        const QString name = u"X — Screenshot 1.jpg"_s;
        QCOMPARE(ScreenshotFiles::uniqueDestination(root, name), root / name.toStdString());
        // Opening for writing is enough to create an empty file that takes the name.
        QFile(folder.filePath(name)).open(QIODevice::WriteOnly);
        QCOMPARE(ScreenshotFiles::uniqueDestination(root, name), root / "X — Screenshot 1 2.jpg");
        QFile(folder.filePath(u"X — Screenshot 1 2.jpg"_s)).open(QIODevice::WriteOnly);
        QCOMPARE(ScreenshotFiles::uniqueDestination(root, name), root / "X — Screenshot 1 3.jpg");
        // A link that leads nowhere is taken too: writing through it would leave the folder.
        std::filesystem::create_symlink("/tmp/korvane-outside", root / "X — Screenshot 1 3.jpg");
        QCOMPARE(ScreenshotFiles::uniqueDestination(root, name), root / "X — Screenshot 1 4.jpg");

        // writeNew looks for the free name itself, so it lands on number 4, past the two files and
        // the link.
        const auto written = ScreenshotFiles::writeNew(root, name, "new bytes");
        QCOMPARE(written.path, root / "X — Screenshot 1 4.jpg");
        // The first file is still empty: nothing was written over it.
        QCOMPARE(contents(folder.filePath(name)), QByteArray());
        QVERIFY(!std::filesystem::exists("/tmp/korvane-outside"));

        // Fills the rest of the numbers, so that no name up to 99 is free.
        for (int number = 5; number <= 99; ++number) {
            QFile(folder.filePath(u"X — Screenshot 1 %1.jpg"_s.arg(number))).open(QIODevice::WriteOnly);
        }
        // After 99 the search gives up with no path, and writeNew passes that on as an error text
        // instead of replacing something.
        QCOMPARE(ScreenshotFiles::uniqueDestination(root, name), std::nullopt);
        const auto refused = ScreenshotFiles::writeNew(root, name, "more");
        QVERIFY(!refused.path);
        QVERIFY(!refused.error.isEmpty());
        // One file without a number, number 2, the link as 3, the written 4 and then 5 to 99 make
        // 99 entries. The refused write left nothing behind.
        QCOMPARE(filesIn(folder.path()).size(), 99);

        // writeNew takes a bare file name; one that leads out of the folder is refused, not
        // shortened to its last part.
        QVERIFY(!ScreenshotFiles::writeNew(root, u"../escape.png"_s, "x").path);
        QVERIFY(!ScreenshotFiles::writeNew(root, u".."_s, "x").path);
    }

    // Saving them all names no file longer than the folder holds, the next free number too.
    void aLongNameTakenGetsANumberedNameTheFolderHolds()
    {
        QTemporaryDir folder;
        const std::filesystem::path root = folder.path().toStdString();
        // This name already has 254 bytes, so adding " 2" would make 256. The numbered name has to
        // be cut again to fit.
        const QString name = ScreenshotFiles::suggestedFileName(QString(130, QChar(0xE9)), 0, 1, "https://h/a/1.jpg");
        QVERIFY(ScreenshotFiles::writeNew(root, name, "first").path);
        const auto second = ScreenshotFiles::writeNew(root, name, "second");
        QVERIFY2(second.path, qPrintable(second.error));
        QVERIFY(second.path->filename().string().size() <= 255);
        // The cut comes out of the app's name, so the number and the extension stay whole.
        QVERIFY(second.path->filename().string().ends_with(" 2.jpg"));
    }

    // Buttons and arrow keys share one index, which counts from 0 while the label counts from 1.
    // At either end the button is disabled and the key does nothing: paging does not wrap round.
    void arrowsAndKeysPageWithinTheList()
    {
        auto shown = viewer(shots(3));
        showActive(*shown);
        QCOMPARE(shown->windowTitle(), u"Acme Notes Screenshots"_s);
        QCOMPARE(counter(*shown), u"1 of 3"_s);
        QVERIFY(!child(*shown, "previousScreenshot")->isEnabled());
        QVERIFY(child(*shown, "nextScreenshot")->isEnabled());
        QTest::keyClick(shown.get(), Qt::Key_Left);
        QCOMPARE(shown->index(), 0);
        QTest::keyClick(shown.get(), Qt::Key_Right);
        child(*shown, "nextScreenshot")->click();
        QCOMPARE(shown->index(), 2);
        QCOMPARE(counter(*shown), u"3 of 3"_s);
        QVERIFY(!child(*shown, "nextScreenshot")->isEnabled());
        QTest::keyClick(shown.get(), Qt::Key_Right);
        QCOMPARE(shown->index(), 2);
        // The canvas loads the large size, although the list holds addresses with 392x696bb.
        QCOMPARE(shown->canvas().url(), m_store->url("/shots/3/1352x2400bb.png"));
        child(*shown, "previousScreenshot")->click();
        QCOMPARE(shown->index(), 1);
        QVERIFY(child(*shown, "saveAllScreenshots") != nullptr);
        QCOMPARE(child(*shown, "saveAllScreenshots")->toolTip(), u"Save all 3 screenshots (Ctrl+Shift+S)"_s);
    }

    // The window accepts a start outside the list, shows no picture and still counts it as "6 of
    // 3".
    void anIndexOutsideTheListShowsNothingUntilAStepLandsInside()
    {
        auto shown = viewer(shots(3), 5, "");
        QCOMPARE(shown->windowTitle(), u"Screenshots"_s);
        QCOMPARE(counter(*shown), u"6 of 3"_s);
        QCOMPARE(shown->canvas().url(), std::nullopt);
        // From 5 a step of -1 would land on 4, still outside the three screenshots, so the index
        // stays. A step of -3 lands on 2, the last one, and is taken.
        shown->step(-1);
        QCOMPARE(shown->index(), 5);
        shown->step(-3);
        QCOMPARE(shown->index(), 2);
        QVERIFY(shown->canvas().url().has_value());
    }

    // With a single screenshot, Save All is not made at all, and its shortcut must do nothing
    // either.
    void oneScreenshotHasDimArrowsAndNoSaveAll()
    {
        auto shown = viewer(shots(1));
        showActive(*shown);
        QVERIFY(!child(*shown, "previousScreenshot")->isEnabled());
        QVERIFY(!child(*shown, "nextScreenshot")->isEnabled());
        QCOMPARE(child(*shown, "saveAllScreenshots"), nullptr);
        // A folder is ready to be chosen, so if the shortcut did start a save, it would not look
        // like a cancelled one.
        m_chosenFolder = QDir::tempPath();
        QTest::keyClick(shown.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(m_folderAsked, 0);
        QVERIFY(!shown->isSaving());
    }

    // Walks up to the largest zoom with keys and back down with the button and a key, then checks
    // that Ctrl+0 and paging both return to the fitted picture.
    void zoomButtonsAndKeysStepThroughTheScale()
    {
        auto shown = viewer(shots(2));
        showActive(*shown);
        QVERIFY(!child(*shown, "zoomOut")->isEnabled());
        QVERIFY(!child(*shown, "actualSize")->isEnabled());
        QCOMPARE(percent(*shown), u"100%"_s);
        QStringList steps;
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(shown.get(), Qt::Key_Equal, Qt::ControlModifier);
            steps << percent(*shown);
        }
        // Each step multiplies by 1.5 and the label drops the fraction: 3.375 shows as 337%. After
        // 759% the next step would be about 1139%, so it stops at the limit of 800%.
        QCOMPARE(steps, (QStringList{u"150%"_s, u"225%"_s, u"337%"_s, u"506%"_s, u"759%"_s, u"800%"_s}));
        QVERIFY(!child(*shown, "zoomIn")->isEnabled());
        QVERIFY(shown->zoom().isZoomed());
        // While zoomed the arrows give way to the image, which takes the whole window.
        QVERIFY(!child(*shown, "nextScreenshot")->isVisible());
        QCOMPARE(shown->canvas().frame(), QRectF(shown->canvas().rect()));
        // A command is complete at once, so the committed zoom already equals the shown one.
        QCOMPARE(shown->committedZoom(), shown->zoom());

        // Five steps out from 800% must leave it slightly zoomed; dividing by 1.5 each time gives
        // about 105%. The sixth would go below 100% and ends exactly fitted.
        for (int i = 0; i < 5; ++i) {
            child(*shown, "zoomOut")->click();
        }
        QVERIFY(shown->zoom().isZoomed());
        QTest::keyClick(shown.get(), Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(shown->zoom(), ScreenshotZoom());
        QVERIFY(child(*shown, "nextScreenshot")->isVisible());

        QTest::keyClick(shown.get(), Qt::Key_Equal, Qt::ControlModifier);
        QTest::keyClick(shown.get(), Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(shown->zoom(), ScreenshotZoom());

        // A new page starts fitted.
        child(*shown, "zoomIn")->click();
        QTest::keyClick(shown.get(), Qt::Key_Right);
        QCOMPARE(shown->index(), 1);
        QCOMPARE(shown->zoom(), ScreenshotZoom());
        QCOMPARE(shown->committedZoom(), ScreenshotZoom());
    }

    // The zoom level reads 4.5:1 on the dark toolbar, also while it is 100% and cannot be clicked.
    void theZoomLevelReadsOnItsToolbar()
    {
        auto shown = viewer(shots(1));
        showActive(*shown);
        const OverlayButton* level = child(*shown, "actualSize");
        QVERIFY(!level->isEnabled());
        QCOMPARE(level->text(), u"100%"_s);
        // Grabs the whole window, not just the button, so that the toolbar behind the text is in
        // the picture.
        const QImage picture = shown->grab().toImage();
        const QRect area(level->mapTo(shown.get(), QPoint(0, 0)), level->size());
        // The button's corner is free of text and gives the background to compare with.
        const QColor ground = picture.pixelColor(area.topLeft());
        // Looks for the pixel that stands out most, since the soft edges of the digits blend into
        // the background and would read too low.
        double strongest = 1;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                strongest = std::max(strongest, Theme::contrast(picture.pixelColor(x, y), ground));
            }
        }
        QVERIFY2(strongest >= Theme::kTextContrast,
                 qPrintable(u"\"100%\" reads %1:1 on %2"_s.arg(strongest, 0, 'f', 2).arg(ground.name())));
    }

    // Sends real mouse and wheel events to the canvas and emits the pinch signals directly. Each
    // part starts from the zoom the one before left behind, so the order matters.
    void gesturesZoomAndPanWithinTheView()
    {
        auto shown = viewer(shots(2));
        showActive(*shown);
        ScreenshotCanvas& canvas = shown->canvas();
        const QPoint middle = canvas.rect().center();

        // Dragging a fitted image leaves it centred.
        QTest::mousePress(&canvas, Qt::LeftButton, {}, middle);
        QTest::mouseMove(&canvas, middle + QPoint(60, 40));
        QTest::mouseRelease(&canvas, Qt::LeftButton, {}, middle + QPoint(60, 40));
        QCOMPARE(shown->zoom(), ScreenshotZoom());

        QTest::mouseDClick(&canvas, Qt::LeftButton, {}, middle);
        // A double click goes to 2.5 when fitted; the second one further down goes back to fitted.
        QCOMPARE(shown->zoom().scale, 2.5);
        QCOMPARE(percent(*shown), u"250%"_s);
        // The image eases to the new zoom.
        QTRY_COMPARE(canvas.drawnZoom(), shown->zoom());

        // A drag while zoomed stops where the image's edge meets the view's edge.
        const QSizeF view = canvas.frame().size();
        QTest::mousePress(&canvas, Qt::LeftButton, {}, middle);
        QTest::mouseMove(&canvas, middle + QPoint(5000, 20));
        QTest::mouseRelease(&canvas, Qt::LeftButton, {}, middle + QPoint(5000, 20));
        // At scale 2.5 the picture sticks out by 1.5 times the view's width, half of it on each
        // side. For a view 1000 wide the drag of 5000 stops at 750, while the 20 downwards are
        // within the limit and stay.
        QCOMPARE(shown->zoom().offset, QPointF(1.5 * view.width() / 2, 20));
        QCOMPARE(shown->committedZoom(), shown->zoom());

        QTest::mouseDClick(&canvas, Qt::LeftButton, {}, middle);
        QCOMPARE(shown->zoom(), ScreenshotZoom());

        // Ctrl+wheel zooms a notch at a time; a plain wheel does not.
        QWheelEvent plain(QPointF(middle), canvas.mapToGlobal(QPointF(middle)), {}, QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // 120 is one notch of a wheel in Qt's units. Both events are alike except for the Ctrl
        // key.
        QCoreApplication::sendEvent(&canvas, &plain);
        QCOMPARE(shown->zoom(), ScreenshotZoom());
        QWheelEvent notch(QPointF(middle), canvas.mapToGlobal(QPointF(middle)), {}, QPoint(0, 120), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&canvas, &notch);
        QCOMPARE(shown->zoom().scale, ScreenshotCanvas::kWheelStep);

        // A pinch goes no further than 1…8 and one ending fitted snaps to exactly fitted.
        emit canvas.pinchChanged(100);
        // The factor of 100 is cut to 8, and pinchEnded makes that the committed zoom.
        QCOMPARE(shown->zoom().scale, 8.0);
        emit canvas.pinchEnded();
        emit canvas.pinchChanged(0.01);
        // Pinch factors apply to the committed zoom, not the one just shown: 8 times 0.01 is 0.08,
        // which is cut to 1.
        QCOMPARE(shown->zoom().scale, 1.0);
        // Still counted from 8, as the pinch has not ended, this gives 1.0005. It is close enough
        // to 1 to snap to exactly fitted at the end.
        emit canvas.pinchChanged(1.0005 / 8);
        emit canvas.pinchEnded();
        QCOMPARE(shown->zoom(), ScreenshotZoom());
        QCOMPARE(shown->committedZoom(), ScreenshotZoom());
    }

    void aScreenshotThatFailedIsAskedForAgainOnlyAfterPagingAway()
    {
        // Nothing answers the full-size addresses: each load fails.
        auto shown = viewer(shots(2));
        showActive(*shown);
        const std::string first = "/shots/1/1352x2400bb.png";
        // Counts the requests at the store, which is where a needless retry would show.
        QTRY_COMPARE(m_store->requestsFor(first).size(), std::size_t(1));
        // Waits until the failure has come back, so the steps below start with nothing loading.
        QTRY_COMPARE(m_loader->inFlightCount(), std::size_t(0));
        QVERIFY(!shown->canvas().hasImage());

        // Zoom steps and a drag redraw the viewer without asking the store again.
        child(*shown, "zoomIn")->click();
        QTest::keyClick(shown.get(), Qt::Key_Equal, Qt::ControlModifier);
        // Each step is followed by a look at the loads in flight, which would show a new request
        // before it reached the store.
        QCOMPARE(m_loader->inFlightCount(), std::size_t(0));
        ScreenshotCanvas& canvas = shown->canvas();
        const QPoint middle = canvas.rect().center();
        QTest::mousePress(&canvas, Qt::LeftButton, {}, middle);
        for (int step = 1; step <= 4; ++step) {
            QTest::mouseMove(&canvas, middle + QPoint(15 * step, 10 * step));
            QCOMPARE(m_loader->inFlightCount(), std::size_t(0));
        }
        QTest::mouseRelease(&canvas, Qt::LeftButton, {}, middle + QPoint(60, 40));
        QVERIFY(shown->zoom().isZoomed());
        QCOMPARE(m_store->requestsFor(first).size(), std::size_t(1));

        // Paging to the next screenshot and back asks again.
        QTest::keyClick(shown.get(), Qt::Key_Right);
        QTest::keyClick(shown.get(), Qt::Key_Left);
        // Coming back to the page starts one new load, so the count goes to two and not further.
        QTRY_COMPARE(m_store->requestsFor(first).size(), std::size_t(2));
    }

    // The zoom's arithmetic without a window: limits, clamping of the pan and input that is not a
    // number.
    void zoomMath()
    {
        ScreenshotZoom zoom;
        // Zooming out from fitted has to stay exactly fitted, with no pan and no rounding left
        // over.
        for (int i = 0; i < 6; ++i) {
            zoom = zoom.zoomedBy(ScreenshotZoom::kZoomOutFactor);
        }
        QCOMPARE(zoom, ScreenshotZoom());
        // The pan starts far outside, so it ends at the limit: scale minus one, times half the
        // view's 1100 and 750. At a scale of 5 that would be 2200 across and 1500 down, with the
        // signs kept.
        zoom = ScreenshotZoom{8, {5000, -5000}}.zoomedBy(ScreenshotZoom::kZoomOutFactor);
        // The commands clamp the pan against a fixed 1100 × 750 view.
        QCOMPARE(zoom.offset, QPointF((zoom.scale - 1) * 550, -(zoom.scale - 1) * 375));
        // A scale this close to 1 counts as fitted. The limit would be 0.05, but the pan goes to
        // exactly zero.
        QCOMPARE(ScreenshotZoom::clampOffset({30, 30}, 1.001, {100, 100}), QPointF());
        // Without this a broken pinch factor would spread into scale and pan and stay there.
        QCOMPARE(ScreenshotZoom().pinched(ScreenshotZoom(), std::nan(""), {100, 100}), ScreenshotZoom());
    }

    // Saves the second of twelve, so the proposed name has the padded number 02, and follows the
    // status from "Saved" until it disappears.
    void savesTheShownScreenshotWhereTheUserChose()
    {
        m_store->answer("/shots/2/1352x2400bb.png", image("second screenshot"));
        QTemporaryDir folder;
        m_chosenFile = folder.filePath(u"chosen.png"_s);
        auto shown = viewer(shots(12), 1);
        bool savingWhileAsked = false;
        // Runs inside the file panel: the window must already count as saving, with Save disabled
        // and Save All shown as busy, so that no second save starts meanwhile.
        m_whilePanelOpen = [&] {
            savingWhileAsked = shown->isSaving() && child(*shown, "saveAllScreenshots")->isBusy() &&
                               !child(*shown, "saveScreenshot")->isEnabled();
        };
        showActive(*shown);
        QTest::keyClick(shown.get(), Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY(!shown->isSaving());
        QVERIFY(savingWhileAsked);
        QCOMPARE(m_suggested, QStringList{u"Acme Notes — Screenshot 02.png"_s});
        QCOMPARE(contents(*m_chosenFile), QByteArray("second screenshot"));
        QCOMPARE(shown->statusMessage(), u"Saved"_s);
        QVERIFY(!shown->statusIsError());
        QVERIFY(child<QWidget>(*shown, "saveStatus")->isVisible());
        // A success asks for one delayed action after two seconds. The test runs it by hand
        // instead of waiting.
        QCOMPARE(m_scheduled.size(), std::size_t{1});
        QCOMPARE(m_scheduled[0].first, std::chrono::milliseconds(2000));
        m_scheduled[0].second();
        QCOMPARE(shown->statusMessage(), std::nullopt);
        QVERIFY(!child<QWidget>(*shown, "saveStatus")->isVisible());
    }

    // The picture is fetched before the file panel opens, so a failed download must not ask for a
    // place to save.
    void aScreenshotThatDoesNotDownloadAsksNothing()
    {
        auto shown = viewer(shots(2));
        // With a file ready to be chosen, the empty list of suggestions shows that the panel was
        // never opened, not that it was cancelled.
        m_chosenFile = QDir::tempPath() + u"/never.png"_s;
        shown->saveCurrent();
        QTRY_VERIFY(!shown->isSaving());
        QVERIFY(m_suggested.isEmpty());
        QCOMPARE(shown->statusMessage(), u"Couldn't download that screenshot."_s);
        QVERIFY(shown->statusIsError());
        // A failure stays for four seconds, twice as long as a success.
        QCOMPARE(m_scheduled.back().first, std::chrono::milliseconds(4000));
    }

    // No choice is set, so both panels answer as cancelled. Each must have been opened once, and
    // neither may leave a message or a timer.
    void cancellingAPanelShowsNothing()
    {
        m_store->answer("/shots/1/1352x2400bb.png", image("first"));
        auto shown = viewer(shots(2));
        shown->saveCurrent();
        QTRY_VERIFY(!shown->isSaving());
        QCOMPARE(m_suggested.size(), 1);
        shown->saveAll();
        QTRY_VERIFY(!shown->isSaving());
        QCOMPARE(m_folderAsked, 1);
        QCOMPARE(shown->statusMessage(), std::nullopt);
        QVERIFY(m_scheduled.empty());
    }

    // Saves four addresses into a folder that already has one of the names, with an app name and
    // an address that both try to form a path.
    void savesAllUnderNewNamesInsideTheFolder()
    {
        m_store->answer("/shots/1/1352x2400bb.png", image("one"));
        m_store->answer("/shots/3/1352x2400bb.png", image("three"));
        // Decoded, the extension holds a slash. The file has to end up as a .png in the chosen
        // folder.
        m_store->answer("/evil/x.p%2Fhp", image("hostile"));
        // The chosen folder lies inside another one, so a file that got out of it would show up in
        // the list of the parent at the end.
        QTemporaryDir parent;
        QDir(parent.path()).mkdir(u"chosen"_s);
        const QString folder = parent.filePath(u"chosen"_s);
        // Takes the name of the first screenshot beforehand; that one must go to "1 2.png" and
        // leave this file's text alone.
        QFile existing(folder + u"/..-Evil- Name — Screenshot 1.png"_s);
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("keep me");
        existing.close();
        m_chosenFolder = folder;

        std::vector<std::string> urls = shots(3);
        urls.push_back(m_store->url("/evil/x.p%2Fhp"));
        auto shown = viewer(urls, 0, "../Evil/ Name\a");
        shown->saveAll();
        QTRY_VERIFY(!shown->isSaving());
        // The second is not on the store: three of four are saved, and the status says so.
        QCOMPARE(shown->statusMessage(), u"Saved 3 of 4 screenshots; 1 could not be saved: the download failed."_s);
        QVERIFY(shown->statusIsError());
        // A file's number is its place in the list, so the failed second leaves a gap instead of
        // moving the others up. "1 2.png" sorts before "1.png" because a space comes before a dot.
        QCOMPARE(filesIn(folder),
                 (QStringList{u"..-Evil- Name — Screenshot 1 2.png"_s, u"..-Evil- Name — Screenshot 1.png"_s,
                              u"..-Evil- Name — Screenshot 3.png"_s, u"..-Evil- Name — Screenshot 4.png"_s}));
        QCOMPARE(contents(folder + u"/..-Evil- Name — Screenshot 1.png"_s), QByteArray("keep me"));
        QCOMPARE(contents(folder + u"/..-Evil- Name — Screenshot 1 2.png"_s), QByteArray("one"));
        QCOMPARE(contents(folder + u"/..-Evil- Name — Screenshot 4.png"_s), QByteArray("hostile"));
        QCOMPARE(QDir(parent.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{u"chosen"_s});
    }

    // Four saves, each with its own message: failed downloads, a failed write, nothing saved at
    // all, and a folder that takes no files.
    void saveAllOutcomes()
    {
        m_store->answer("/shots/2/1352x2400bb.png", image("two"));
        QTemporaryDir folder;
        m_chosenFolder = folder.path();
        // One of three written: never "Saved", but how many were not and why.
        auto one = viewer(shots(3));
        one->saveAll();
        QTRY_VERIFY(!one->isSaving());
        QCOMPARE(one->statusMessage(), u"Saved 1 of 3 screenshots; 2 could not be saved: the download failed."_s);
        QVERIFY(one->statusIsError());

        // The disk refuses one of three: the count and the system's reason.
        QTemporaryDir partly;
        m_chosenFolder = partly.path();
        m_store->answer("/big/1.png", image("one"));
        m_store->answer("/big/2.png", image("far too large"));
        m_store->answer("/big/3.png", image("two"));
        auto refused = viewer({m_store->url("/big/1.png"), m_store->url("/big/2.png"), m_store->url("/big/3.png")});
        {
            // Limits files to 4 bytes: "one" and "two" have 3 and fit, "far too large" has 13 and
            // does not. The block ends the limit before the test writes files of its own.
            const test::FileSizeLimit limit(4);
            refused->saveAll();
            QTRY_VERIFY(!refused->isSaving());
        }
        QCOMPARE(refused->statusMessage(), u"Saved 2 of 3 screenshots; 1 could not be saved: File too large."_s);
        QVERIFY(refused->statusIsError());
        // The refused file must not be left behind half written, so there are two files and not
        // three.
        QCOMPARE(filesIn(partly.path()).size(), 2);
        m_chosenFolder = folder.path();

        auto none = viewer({m_store->url("/missing/1.png"), m_store->url("/missing/2.png")});
        none->saveAll();
        QTRY_VERIFY(!none->isSaving());
        QCOMPARE(none->statusMessage(), u"Couldn't save the screenshots."_s);
        QVERIFY(none->statusIsError());

        // A folder that cannot take files: the first write error is what the user reads.
        QFile notAFolder(folder.filePath(u"plain-file"_s));
        // An ordinary file takes the place of the folder, so every write into it fails.
        QVERIFY(notAFolder.open(QIODevice::WriteOnly));
        notAFolder.close();
        m_chosenFolder = notAFolder.fileName();
        auto failing = viewer(shots(3));
        failing->saveAll();
        QTRY_VERIFY(!failing->isSaving());
        QVERIFY(failing->statusIsError());
        QVERIFY(failing->statusMessage() && !failing->statusMessage()->isEmpty());
        // Only the second picture downloads, so its write error meets two failed downloads. The
        // general message would hide the reason the write failed.
        QVERIFY(*failing->statusMessage() != u"Couldn't save the screenshots."_s);
    }

    // Shows three results in a row without saving anything. Cancelling neither asks for a timer
    // nor replaces the message, so two timers are left and the failure is still shown.
    void eachStatusClearsOnItsOwnTimer()
    {
        auto shown = viewer(shots(2));
        shown->showStatus(ScreenshotSaveResult::saved(1));
        shown->showStatus(ScreenshotSaveResult::failed(u"Disk full"_s));
        shown->showStatus(ScreenshotSaveResult::cancelled());
        QCOMPARE(m_scheduled.size(), std::size_t{2});
        QCOMPARE(shown->statusMessage(), u"Disk full"_s);
        // The success's two seconds end first and take the later failure with them.
        m_scheduled[0].second();
        QCOMPARE(shown->statusMessage(), std::nullopt);
        // Clearing removes the message but leaves the error flag as it was, so the flag says
        // nothing without a message.
        QVERIFY(shown->statusIsError());
        // The failure's own timer then finds nothing to clear and must leave it that way.
        m_scheduled[1].second();
        QCOMPARE(shown->statusMessage(), std::nullopt);
    }

    // The first column is the object name that child looks for, the second the title the dialog
    // must have.
    void theSaveDialogsAreSheetsOfTheScreenshotWindow_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("title");
        QTest::newRow("one screenshot") << u"saveScreenshot"_s << u"Save Screenshot"_s;
        QTest::newRow("all screenshots") << u"saveAllScreenshots"_s << u"Save Screenshots"_s;
    }

    // With the desktop's dialogs, as the window opened from a detail page asks.
    void theSaveDialogsAreSheetsOfTheScreenshotWindow()
    {
        // The fixture's panels play no part here: the window comes from ScreenshotWindows, so the
        // choices in m_chosenFile and m_chosenFolder are not used.
        QFETCH(QString, button);
        QFETCH(QString, title);
        m_store->answer("/shots/1/1352x2400bb.png", image("first screenshot"));
        ScreenshotViewer* shown = ScreenshotWindows::open({0, shots(2), "Acme"}, *m_loader);
        QVERIFY(QTest::qWaitForWindowExposed(shown, korvane::test::kUnhurriedWaitMs));
        QString shownTitle;
        QString sheet;
        // Set up before the click, and kept until the end of the test, because it has to catch the
        // dialog while that is open. Rejecting the dialog counts as cancelling and lets the save
        // end.
        const auto watch = test::whenAModalDialogShows<QDialog>([&](QDialog& dialog) {
            shownTitle = dialog.windowTitle();
            sheet = test::sheetFault(dialog, *shown);
            dialog.reject();
        });
        QTest::mouseClick(child(*shown, qPrintable(button)), Qt::LeftButton);
        QTRY_VERIFY(!shown->isSaving());
        QCOMPARE(shownTitle, title);
        // An empty text means that sheetFault found nothing wrong; otherwise the comparison prints
        // what it found.
        QCOMPARE(sheet, QString());
        // Once the dialog is gone, the dimming over the window must be gone too.
        QVERIFY(!test::hasShownScrim(*shown));
        shown->close();
    }

    // Save Screenshot, saved with the name its dialog proposes: the file on disk has the name the
    // field showed.
    void aScreenshotIsWrittenUnderTheNameItsDialogShows()
    {
        m_store->answer("/shots/1/1352x2400bb.png", image("first screenshot"));
        ScreenshotViewer* shown = ScreenshotWindows::open({0, shots(2), R"(Quote "Smart": Notes/Pro)"}, *m_loader);
        QVERIFY(QTest::qWaitForWindowExposed(shown, korvane::test::kUnhurriedWaitMs));
        QTemporaryDir folder;
        // Prepared before the click, as the dialog opens as a result of it.
        const auto save = test::saveInNextDialog(folder.path());
        QTest::mouseClick(child(*shown, "saveScreenshot"), Qt::LeftButton);
        // Straight quotes became curly ones, and colon and slash became dashes. The dialog must
        // pass this name on unchanged.
        const QString written = u"Quote \u201CSmart\u201D- Notes-Pro \u2014 Screenshot 1.png"_s;
        QTRY_COMPARE(filesIn(folder.path()), QStringList{written});
        QCOMPARE(contents(QDir(folder.path()).filePath(written)), QByteArray("first screenshot"));
        // The file can be there before the window has finished saving, so this is waited for
        // before closing.
        QTRY_VERIFY(!shown->isSaving());
        shown->close();
    }

    // Windows are kept by selection: the same addresses, name and starting index give the window
    // already open, and another starting index gives a new one.
    void oneWindowPerSelection()
    {
        const ScreenshotSelection first{0, shots(2), "Acme"};
        ScreenshotViewer* opened = ScreenshotWindows::open(first, *m_loader);
        QCOMPARE(ScreenshotWindows::open(first, *m_loader), opened);
        ScreenshotViewer* other = ScreenshotWindows::open({1, shots(2), "Acme"}, *m_loader);
        QVERIFY(other != opened);
        QCOMPARE(other->index(), 1);
        QVERIFY(opened->minimumSize().width() >= 640 && opened->minimumSize().height() >= 420);
        // Moves away from the first screenshot before closing, so that the index of 0 after
        // reopening shows a fresh start.
        opened->step(1);
        opened->close();
        other->close();
        // Closing must take the window out of the list at once, since nothing is waited for here.
        QCOMPARE(ScreenshotWindows::find(first), nullptr);
        // Opened again after closing, the window starts over at the selection's screenshot.
        ScreenshotViewer* again = ScreenshotWindows::open(first, *m_loader);
        QCOMPARE(again->index(), 0);
        // Escape reaches the window only when it is active.
        QVERIFY(QTest::qWaitForWindowActive(again, korvane::test::kUnhurriedWaitMs));
        QTest::keyClick(again, Qt::Key_Escape);
        QVERIFY(!again->isVisible());
    }
};

KORVANE_QTEST_MAIN(ScreenshotViewerTest)
#include "ScreenshotViewerTest.moc"
