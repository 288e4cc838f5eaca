/*
 * Checks that AppState starts from its defaults, keeps the user's choices in AppDefaults and
 * announces changes. A row stands for a run of the application by building an AppDefaults and then
 * an AppState over it; building the pair again over the same settings file stands for a restart.
 * Some rows go round AppState and write the file or the stored string themselves, to see how it
 * reads what it did not write. The init and cleanup slots surround each row, so rows share no
 * settings.
 */
#include "app/AppState.h"

#include "app/AppDefaults.h"
#include "models/Storefront.h"
#include "support/AppRecord.h"
#include "support/QtTestMain.h"
#include "support/RowFolders.h"

#include <QSignalSpy>
#include <filesystem>
#include <fstream>

using namespace korvane;

namespace {

// Sets the fields the rows compare. Whole entries are compared for equality, so two calls with the
// same id and name must give equal records.
ITunesApp app(std::int64_t trackId, const std::string& name)
{
    ITunesApp record = test::appRecord(trackId, name, 2.99);
    record.currency = "USD";
    return record;
}

// Ids 1 to count in ascending order, named "App 1", "App 2" and so on. The toggle row builds the
// same apps by hand, so the names, platform and storefront here must match the ones it uses.
std::vector<CompareEntry> entries(int count)
{
    std::vector<CompareEntry> list;
    for (int i = 1; i <= count; ++i) {
        list.push_back({app(i, "App " + std::to_string(i)), Platform::iphone, "us"});
    }
    return list;
}

} // namespace

class AppStateTest : public QObject
{
    Q_OBJECT

    test::RowFolders m_folders;

    // The settings file of the running row, for rows that write it directly or check that it is
    // absent.
    std::filesystem::path m_file;

private slots:

    void init()
    {
        // Comes before the path is asked for, so that m_file is the path in force for this row.
        m_folders.begin();
        m_file = UserDefaults::standard().file();
    }

    void cleanup()
    {
        // A non-empty answer fails the row and is printed as the reason.
        const std::string leftOpen = m_folders.end();
        QVERIFY2(leftOpen.empty(), leftOpen.c_str());
    }

    void startsWithTheDefaults()
    {
        AppDefaults defaults;
        AppState state(defaults);
        QCOMPARE(state.platform(), Platform::mac);
        QCOMPARE(state.country(), Storefront::defaultCode());
        QCOMPARE(state.resultsLayout(), ResultsLayout::grid);
        QCOMPARE(state.sidebarSelection(), SidebarItem::charts);
        QVERIFY(state.compareSelection().empty());
        QVERIFY(!state.pendingApp() && !state.currentApp() && !state.collectionPromptApp());
        QVERIFY(!state.pendingSavedSearch());
        QCOMPARE(state.historyRevision(), 0);
        // Building the state must not store the defaults it falls back on; a setter has to be
        // called first.
        QVERIFY2(!std::filesystem::exists(m_file), "reading the defaults writes nothing");
    }

    void choicesSurviveARestart()
    {
        {
            // The inner block destroys the first state and its defaults before the second pair is
            // built, so the values below can only come from storage.
            AppDefaults defaults;
            AppState state(defaults);
            state.setPlatform(Platform::ipad);
            state.setCountry("zz");
            state.setResultsLayout(ResultsLayout::showcase);
            state.toggleCompare(app(7, "Seven"), Platform::mac, "gb");
            state.setSidebarSelection(SidebarItem::deals);
        }
        AppDefaults defaults;
        AppState state(defaults);
        QCOMPARE(state.platform(), Platform::ipad);
        QCOMPARE(state.country(), std::string("zz"));
        QCOMPARE(state.resultsLayout(), ResultsLayout::showcase);
        QCOMPARE(state.compareSelection().size(), std::size_t(1));
        QCOMPARE(state.compareSelection()[0], (CompareEntry{app(7, "Seven"), Platform::mac, "gb"}));
        // The id joins track id and storefront. The platform, mac here, is not part of it, which
        // is why toggling matches an app whatever its platform.
        QCOMPARE(state.compareSelection()[0].id(), std::string("7-gb"));
        // The sidebar selection is the one choice here that is not kept: deals was set, yet the
        // new state opens on charts.
        QCOMPARE(state.sidebarSelection(), SidebarItem::charts);
    }

    void storedValuesOfTheWrongKindReadAsDefaults()
    {
        {
            // The stream does not create missing folders, so the parent must exist first. The
            // block then closes the stream, which flushes the text before AppDefaults reads it.
            std::filesystem::create_directories(m_file.parent_path());
            std::ofstream out(m_file);
            out << "{\"selectedPlatform\": 3, \"storefrontCountry\": \"u/s\", \"resultsLayout\": \"List\","
                << " \"compareSelection\": \"[{\\\"app\\\": 5}]\"}";
        }
        AppDefaults defaults;
        AppState state(defaults);
        QCOMPARE(state.platform(), Platform::mac);
        QCOMPARE(state.country(), Storefront::defaultCode());
        QCOMPARE(state.resultsLayout(), ResultsLayout::grid);
        QVERIFY(state.compareSelection().empty());
        // The unreadable list is ignored but left in storage as it was, unlike a list that is
        // merely too long, which is rewritten.
        QCOMPARE(defaults.defaults().string("compareSelection").value_or(""), std::string("[{\"app\": 5}]"));
    }

    void aLongStoredListIsCutToFourAndWrittenBack()
    {
        {
            AppDefaults defaults;
            // Stored through AppDefaults because toggling could never build a list of six.
            defaults.set("compareSelection", encodeCompareEntries(entries(6)));
        }
        AppDefaults defaults;
        AppState state(defaults);
        // The cut keeps the front of the list: of ids 1 to 6, 1 to 4 stay. Toggling a fifth app in
        // does the opposite and drops the front.
        QCOMPARE(state.compareSelection(), entries(4));
        QCOMPARE(decodeCompareEntries(*defaults.defaults().string("compareSelection")), entries(4));
    }

    void toggleAddsRemovesAndDropsTheOldest()
    {
        AppDefaults defaults;
        AppState state(defaults);
        QSignalSpy changed(&state, &AppState::compareSelectionChanged);
        for (int i = 1; i <= 4; ++i) {
            state.toggleCompare(app(i, "App " + std::to_string(i)), Platform::iphone, "us");
        }
        QCOMPARE(state.compareSelection(), entries(4));

        // The list is full with 1, 2, 3, 4, so adding 5 pushes out 1 and leaves 2, 3, 4, 5.
        state.toggleCompare(app(5, "Five"), Platform::iphone, "us");
        QCOMPARE(state.compareSelection().size(), std::size_t(4));
        QCOMPARE(state.compareSelection().front().app.trackId, 2);
        QCOMPARE(state.compareSelection().back().app.trackId, 5);
        QCOMPARE(decodeCompareEntries(*defaults.defaults().string("compareSelection")).size(), std::size_t(4));

        // The platform takes no part: the same app in the same storefront is taken out.
        QVERIFY(state.isComparing(app(3, "App 3"), "us"));
        QVERIFY(!state.isComparing(app(3, "App 3"), "gb"));
        state.toggleCompare(app(3, "App 3"), Platform::mac, "us");
        QVERIFY(!state.isComparing(app(3, "App 3"), "us"));
        // Added again, app 3 goes to the end rather than to its old place, giving 2, 4, 5, 3, and
        // carries the platform of this call.
        state.toggleCompare(app(3, "App 3"), Platform::mac, "us");
        QCOMPARE(state.compareSelection().back().platform, Platform::mac);
        // Four adds, the fifth as a drop and an add, then a removal and an add.
        QCOMPARE(changed.count(), 8);
    }

    void removingTheLastEntryRemovesTheKey()
    {
        AppDefaults defaults;
        AppState state(defaults);
        state.toggleCompare(app(1, "One"), Platform::mac, "us");
        QVERIFY(defaults.defaults().value("compareSelection"));
        state.toggleCompare(app(1, "One"), Platform::mac, "us");
        // An emptied comparison leaves no key behind, not a stored empty list.
        QVERIFY(!defaults.defaults().value("compareSelection"));
    }

    void anEqualValueIsStoredButNotAnnounced()
    {
        AppDefaults defaults;
        AppState state(defaults);
        QSignalSpy platform(&state, &AppState::platformChanged);
        QSignalSpy stored(&defaults, &AppDefaults::changed);
        // Mac is already the default, so nothing changes for listeners, yet the value is written:
        // the choice becomes explicit in storage.
        state.setPlatform(Platform::mac);
        QCOMPARE(platform.count(), 0);
        QCOMPARE(stored.count(), 1);
        QCOMPARE(defaults.defaults().string("selectedPlatform").value_or(""), std::string("mac"));
        state.setPlatform(Platform::iphone);
        QCOMPARE(platform.count(), 1);

        QSignalSpy revision(&state, &AppState::historyRevisionChanged);
        // The revision starts at 0, so only the step to 1 is announced.
        state.setHistoryRevision(0);
        state.setHistoryRevision(1);
        QCOMPARE(revision.count(), 1);
    }
};

// The moc include after this line is needed because the Q_OBJECT class is defined in a source
// file, not in a header.
KORVANE_QTEST_MAIN(AppStateTest)
#include "AppStateTest.moc"
