// A search's pause on the event loop's timer: it passes, or, when what it lives by (the application)
// ends first, the waiting search unwinds there, runs nothing more and leaves no frame behind.
#include "views/search/SearchDelay.h"

#include "support/QtTestMain.h"

#include <QPointer>
#include <chrono>
#include <memory>

using namespace korvane;
using namespace std::chrono_literals;

namespace {

// Set when the frame of the search that holds it is unwound or ends.
struct FrameEnd
{
    bool& ended;

    ~FrameEnd() { ended = true; }
};

// A search as the pages run one: started and left to run, its task dropped.
QCoro::Task<> pausedSearch(SearchDelay delay, std::chrono::milliseconds pause, bool& searched, bool& frameEnded)
{
    FrameEnd end{frameEnded};
    co_await delay(pause);
    searched = true;
}

} // namespace

class SearchDelayTest : public QObject
{
    Q_OBJECT

private slots:

    void aPauseEndsWithTheTimerOrUnwindsWithItsLifetime_data()
    {
        QTest::addColumn<QString>("lifetimeEnds");
        QTest::addColumn<bool>("searched");
        QTest::newRow("the pause passes") << "never" << true;
        QTest::newRow("the lifetime ends during the pause") << "during" << false;
        QTest::newRow("the lifetime ended before the pause") << "before" << false;
    }

    void aPauseEndsWithTheTimerOrUnwindsWithItsLifetime()
    {
        QFETCH(QString, lifetimeEnds);
        QFETCH(bool, searched);
        auto lifetime = std::make_unique<QObject>();
        const SearchDelay delay = timerDelay(lifetime.get());
        if (lifetimeEnds == "before") {
            lifetime.reset();
        }
        bool didSearch = false;
        bool frameEnded = false;
        pausedSearch(delay, lifetimeEnds == "never" ? 10ms : std::chrono::milliseconds(1h), didSearch, frameEnded);
        if (lifetimeEnds == "during") {
            QVERIFY(!frameEnded);
            lifetime.reset();
        }
        QTRY_VERIFY(frameEnded);
        QCOMPARE(didSearch, searched);
        if (lifetime) {
            QTRY_COMPARE(lifetime->children().size(), qsizetype(0));
        }
    }
};

KORVANE_QTEST_MAIN(SearchDelayTest)
#include "SearchDelayTest.moc"
