/*
 * Feeds one string full of control characters into the places of the window that show store text
 * and reads back what each shows. Every data row holds a function that builds its own widget, puts
 * the string in and returns the resulting texts, taken either from what is painted or from
 * properties such as text, tooltip and accessible name. A single test body then runs the row's
 * function, requires the clean name to appear and goes through each returned text for characters
 * left over. A new place is covered by adding a row; the body stays as it is.
 */
#include "components/AlertBox.h"
#include "components/AppResultsView.h"
#include "components/ExpandableText.h"
#include "components/ReviewsListView.h"
#include "components/WholeLineLabel.h"
#include "models/UnicodeText.h"
#include "support/AppRecord.h"
#include "support/DrawnText.h"
#include "support/FakeStore.h"
#include "support/PageHarness.h"
#include "support/QtTestMain.h"
#include "views/compare/CompareColumnTitle.h"
#include "views/compare/CompareTable.h"
#include "views/detail/AppDetailPage.h"
#include "views/detail/sections/DescriptionSection.h"
#include "views/developer/BundleCard.h"
#include "views/developer/DeveloperPage.h"
#include "views/screenshots/ScreenshotViewer.h"

#include <QAbstractButton>
#include <QLabel>
#include <QListView>
#include <functional>

using namespace korvane;
using namespace Qt::StringLiterals;
using namespace std::string_literals;

/// Shows a store text at one place over the harness's services and returns what that place shows.
using ShownTexts = std::function<QStringList(test::PageHarness&, const std::string&)>;
// Lets the function type travel in a QTest data column, which stores its values by meta type. It
// has to stand outside the namespaces and ahead of the first addColumn or QFETCH that uses the
// type.
Q_DECLARE_METATYPE(ShownTexts)

namespace {

// What the store may write between the letters of a name: an override that shows the rest reversed,
// and controls that show as boxes or act on a terminal.
const std::string kHostile = "S\u202Ek\x7Fi\be\x1Bs\0 Pro\u2066"s;
// What is left of kHostile once the override, delete, backspace, escape, NUL and isolate are gone.
// The s suffix on that literal matters: it keeps the length, so the text does not end at the NUL
// before " Pro".
const QString kShown = u"Skies Pro"_s;

// Reads the text from the painting itself, for widgets that draw their text instead of holding it
// in labels.
QStringList drawn(QWidget& widget)
{
    QStringList texts;
    for (const test::DrawnRun& run : test::drawnRuns(widget)) {
        texts << run.text;
    }
    return texts;
}

QStringList cards(test::PageHarness& harness, const std::string& name, ResultsLayout layout)
{
    AppResultsView::Dependencies dependencies;
    dependencies.loader = &harness.services->images();
    dependencies.defaults = harness.defaults.get();
    AppResultsView view(*harness.state, dependencies);
    view.setResultsLayout(layout);
    ITunesApp app = test::appRecord(1, name, 0.0);
    app.sellerName = name;
    app.primaryGenreName = "Games";
    view.setApps({app}, {"us", Platform::iphone});
    view.resize(900, 600);
    view.show();
    // An empty list cannot contain the expected name, so a window that never appears fails the row
    // instead of passing it unseen.
    if (!QTest::qWaitForWindowExposed(&view)) {
        return {};
    }
    // An item view paints its items on the viewport, not on the view itself, so that is the widget
    // to read.
    return drawn(*view.listView()->viewport());
}

// Gathers the tooltip and accessible name along with the text, as those reach the user too. Empty
// ones do no harm: they hold no characters to check.
QStringList labels(const QWidget& widget)
{
    QStringList texts;
    for (const QLabel* label : widget.findChildren<QLabel*>()) {
        texts << label->text() << label->accessibleName() << label->toolTip();
    }
    return texts;
}

// Puts the name into each text field set here, so one table tries the title, seller, genre and
// version together. The table is not shown; callers read its child widgets' properties.
std::unique_ptr<CompareTable> compareTable(test::PageHarness& harness, const std::string& name,
                                           CompareTable::Medium medium)
{
    ITunesApp app = test::appRecord(1, name, 0.0);
    app.sellerName = name;
    app.primaryGenreName = name;
    app.version = name;
    CompareTable::Content content;
    content.entries = {CompareEntry{app, Platform::iphone, "us"}};
    return std::make_unique<CompareTable>(medium, content, harness.services->images());
}

std::unique_ptr<AppDetailPage> detailPage(test::PageHarness& harness, const std::string& name)
{
    ITunesApp app = test::appRecord(1, name, 0.0);
    // Two lines, each with the whole set of characters, so that cleaning only the first line would
    // be noticed.
    app.description = name + "\n" + name;
    auto page = std::make_unique<AppDetailPage>(app, std::string("us"), Platform::iphone, *harness.context);
    page->state().setLookedUp(app);
    return page;
}

} // namespace

// The window shows a store's text without the characters that would act in it instead of showing: no
// override turns it round, no control shows as a box.
class WindowStoreTextTest : public QObject
{
    Q_OBJECT

    test::FakeStore m_fake;
    // Rebuilt for each data row, since QTest runs init and cleanup around every row; no state of
    // one place carries over to the next.
    std::unique_ptr<test::PageHarness> m_harness;

private slots:

    // Runs once, before init creates the first harness, so every harness is made with the fake
    // store's address already in place.
    void initTestCase() { test::PageHarness::useStoreAt(m_fake.baseUrl()); }

    void init() { m_harness = test::PageHarness::fresh("window-text"); }

    void cleanup() { m_harness.reset(); }

    void aPlaceShowsTheStoreTextWithoutItsActingCharacters_data()
    {
        QTest::addColumn<ShownTexts>("shown");
        QTest::newRow("a card") << ShownTexts([](test::PageHarness& harness, const std::string& name) {
            return cards(harness, name, ResultsLayout::grid);
        });
        QTest::newRow("a list row") << ShownTexts([](test::PageHarness& harness, const std::string& name) {
            return cards(harness, name, ResultsLayout::list);
        });
        QTest::newRow("a showcase row") << ShownTexts([](test::PageHarness& harness, const std::string& name) {
            return cards(harness, name, ResultsLayout::showcase);
        });
        QTest::newRow("the app page's heading") << ShownTexts([](test::PageHarness& harness, const std::string& name) {
            const auto page = detailPage(harness, name);
            QStringList texts;
            for (const WholeLineLabel* label : page->findChildren<WholeLineLabel*>()) {
                texts << label->text();
            }
            return texts;
        });
        QTest::newRow("the app page's title") << ShownTexts([](test::PageHarness& harness, const std::string& name) {
            return QStringList{detailPage(harness, name)->windowTitle()};
        });
        QTest::newRow("the app's description") << ShownTexts([](test::PageHarness& harness, const std::string& name) {
            const auto page = detailPage(harness, name);
            const auto* section = page->findChild<DescriptionSection*>();
            // Here and in the rows below, a widget that cannot be found gives an empty list, which
            // the test body reports as a missing name instead of crashing on a null pointer.
            return section != nullptr ? QStringList{section->description()->text()} : QStringList();
        });
        QTest::newRow("the screenshot viewer's title") << ShownTexts([](test::PageHarness&, const std::string& name) {
            return QStringList{ScreenshotViewer::windowTitleFor(name)};
        });
        QTest::newRow("a review card") << ShownTexts([](test::PageHarness&, const std::string& name) {
            AppReview review;
            review.title = name;
            review.body = name;
            review.userName = name;
            review.rating = 4;
            ReviewsListView view({review}, false);
            view.resize(600, 400);
            view.show();
            return QTest::qWaitForWindowExposed(&view) ? drawn(view) : QStringList();
        });
        QTest::newRow("a printed Compare cell") << ShownTexts([](test::PageHarness& harness, const std::string& name) {
            // The temporary table lives until the end of the full expression, long enough for
            // labels to copy the texts out.
            return labels(*compareTable(harness, name, CompareTable::Medium::paper));
        });
        QTest::newRow("a Compare column's title and tooltip")
            << ShownTexts([](test::PageHarness& harness, const std::string& name) {
                   const auto table = compareTable(harness, name, CompareTable::Medium::screen);
                   const auto* title = table->findChild<CompareColumnTitle*>();
                   return title != nullptr ? QStringList{title->text(), title->toolTip()} : QStringList();
               });
        QTest::newRow("a Compare remove button's accessible name")
            << ShownTexts([](test::PageHarness& harness, const std::string& name) {
                   const auto table = compareTable(harness, name, CompareTable::Medium::screen);
                   const auto* remove = table->findChild<QAbstractButton*>(u"removeCompareEntry"_s);
                   return remove != nullptr ? QStringList{remove->accessibleName(), remove->toolTip()} : QStringList();
               });
        QTest::newRow("a bundle card") << ShownTexts([](test::PageHarness& harness, const std::string& name) {
            AppBundleInfo bundle;
            bundle.id = 7;
            bundle.name = name;
            bundle.sellerName = name;
            bundle.formattedPrice = name;
            BundleCard card(*harness.state, {}, bundle, harness.services->images());
            return labels(card);
        });
        QTest::newRow("the developer page's header") << ShownTexts([](test::PageHarness& harness,
                                                                      const std::string& name) {
            DeveloperPage page(DeveloperRef{284417350, name}, *harness.context);
            const auto* title = page.findChild<QLabel*>(u"pageTitle"_s);
            return title != nullptr ? QStringList{title->text(), title->accessibleName(), page.title()} : QStringList();
        });
        QTest::newRow("a message box") << ShownTexts([](test::PageHarness&, const std::string& name) {
            // fromStdString goes by the string's size, so the embedded NUL reaches the box as
            // well.
            const QString raw = QString::fromStdString(name);
            // The box has no parent, so the unique_ptr is its only owner.
            std::unique_ptr<QMessageBox> box(
                AlertBox::make(QMessageBox::Warning, u"Export"_s, raw, QMessageBox::Ok, nullptr));
            AlertBox::setInformativeText(*box, raw);
            return QStringList{box->text(), box->informativeText()};
        });
    }

    void aPlaceShowsTheStoreTextWithoutItsActingCharacters()
    {
        QFETCH(ShownTexts, shown);
        const QStringList texts = shown(*m_harness, kHostile);
        // The separator stops two neighbouring texts from forming the name between them: "Skies"
        // and " Pro" join as "Skies| Pro", which does not match.
        const QString all = texts.join(u'|');
        // One text with the clean name is enough here, and this also rules out an empty result,
        // for which the loop below would have nothing to check.
        QVERIFY2(all.contains(kShown), qPrintable(all));
        for (const QString& text : texts) {
            // Goes by whole code points, so a character stored as a surrogate pair is tested once,
            // as itself.
            for (const char32_t c : text.toUcs4()) {
                // The failure names the character in at least four hex digits, since it may be
                // invisible in the text: a delete is reported as U+007f.
                QVERIFY2(!UnicodeText::isActingControl(c),
                         qPrintable(u"U+%1 in \"%2\""_s.arg(static_cast<uint>(c), 4, 16, QChar(u'0')).arg(text)));
            }
        }
    }
};

KORVANE_QTEST_MAIN(WindowStoreTextTest)
#include "WindowStoreTextTest.moc"
