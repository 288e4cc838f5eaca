// The keyboard and a failure note's Try Again: Tab reaches it, and once it brought the answer the
// keyboard is back where the user was, never handed on by Qt to the next control.
#include "app/PageContext.h"
#include "components/KeyboardPlace.h"
#include "components/StoreFailureNote.h"
#include "support/FakeStore.h"
#include "support/PageHarness.h"
#include "support/QtTestMain.h"
#include "support/TabWalk.h"
#include "views/search/QuickSearchPalette.h"
#include "views/search/SearchDependencies.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

using namespace korvane;
using namespace Qt::StringLiterals;

namespace {

/// What has the keyboard, in a failure.
QString keyboardName()
{
    QWidget* focus = QApplication::focusWidget();
    return focus == nullptr ? u"nothing"_s : test::controlName(*focus);
}

} // namespace

class TryAgainKeyboardTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::FakeStore> m_web;
    std::unique_ptr<test::PageHarness> m_harness;

    const PageContext& context() const { return *m_harness->context; }

private slots:

    void initTestCase() { KeyboardPlace::install(); }

    void init()
    {
        m_web = std::make_unique<test::FakeStore>();
        test::PageHarness::useStoreAt(m_web->baseUrl());
        m_harness = test::PageHarness::fresh("try-again-keyboard");
    }

    void cleanup()
    {
        m_harness.reset();
        m_web.reset();
    }

    // The quick search palette's Try Again is a stop of Tab; once it brought the answer, the keyboard
    // is back in the field.
    void thePalettesTryAgainTakesTheKeyboard()
    {
        m_web->answer("/search", test::FakeReply::withStatus(404));
        QuickSearchPalette palette(
            context().appState, searchDependencies(context()), context().images, [] {}, [](const ITunesApp&) {});
        palette.show();
        palette.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&palette, test::kUnhurriedWaitMs));
        palette.field()->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(palette.field(), u"notes"_s);
        QTRY_VERIFY_WITH_TIMEOUT(palette.failureNote().isVisible(), test::kUnhurriedWaitMs);
        m_web->answerWith("/search", [](const test::RecordedRequest&) {
            return test::FakeReply::json(
                R"({"resultCount":1,"results":[{"trackId":1,"trackName":"Notes","kind":"software","price":0}]})");
        });

        QTest::keyClick(palette.field(), Qt::Key_Tab);
        QVERIFY2(QApplication::focusWidget() == &palette.failureNote().retryButton(),
                 qPrintable(u"Tab from the field goes to "_s + keyboardName()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTRY_VERIFY_WITH_TIMEOUT(!palette.failureNote().isVisible() && !palette.results().empty(),
                                 test::kUnhurriedWaitMs);
        QTRY_VERIFY2(QApplication::focusWidget() == palette.field(),
                     qPrintable(u"the keyboard is on "_s + keyboardName()));
    }
};

KORVANE_QTEST_MAIN(TryAgainKeyboardTest)
#include "TryAgainKeyboardTest.moc"
