// Asking where the keyboard is, or handing it on, installs nothing: until the application installs the
// keyboard's follower, Qt's own rules move the keyboard. A process of its own, with no follower installed.
#include "components/KeyboardPlace.h"

#include "components/StoreFailureNote.h"
#include "support/QtTestMain.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace korvane;
using namespace Qt::StringLiterals;

class KeyboardPlaceTest : public QObject
{
    Q_OBJECT

private slots:

    void askingWhereTheKeyboardIsInstallsNoFollower()
    {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* note = new StoreFailureNote(&window);
        note->setRetryable(true);
        auto* content = new QPushButton(u"Content"_s, &window);
        auto* first = new QPushButton(u"First"_s, &window);
        auto* second = new QPushButton(u"Second"_s, &window);
        for (QWidget* part : std::initializer_list<QWidget*>{note, content, first, second}) {
            column->addWidget(part);
        }
        note->setKeyboardHeir(*content);
        note->showFailure(u"Couldn't read the watchlist: disk I/O error."_s);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        // The note goes with the keyboard in it: it asks where the keyboard is and hands it on.
        note->retryButton().setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(note->retryButton().hasFocus());
        note->clearFailure();
        QTRY_VERIFY(content->hasFocus());

        // Qt's own rule still holds: a control going out of use hands the keyboard to the next one,
        // where the follower would have kept it waiting on the window.
        first->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(first->hasFocus());
        first->setEnabled(false);
        QTRY_VERIFY2(second->hasFocus(), QApplication::focusWidget() != nullptr
                                             ? qPrintable(QApplication::focusWidget()->objectName() +
                                                          QApplication::focusWidget()->metaObject()->className())
                                             : "no focus");
    }
};

KORVANE_QTEST_MAIN(KeyboardPlaceTest)
#include "KeyboardPlaceTest.moc"
