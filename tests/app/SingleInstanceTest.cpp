#include "app/SingleInstance.h"

#include "support/QtTestMain.h"

#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <unistd.h>

using namespace korvane;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(std::optional<QString>)

// The lock and the socket of the running instance lie in the user's own runtime folder, or, where
// XDG_RUNTIME_DIR names none (unset, empty or relative), in a folder of the user's own in the shared
// temporary folder, named with the user's id, so that another user's instance neither blocks nor
// answers this one.
class SingleInstanceTest : public QObject
{
    Q_OBJECT

private slots:

    void theLockAndSocketAreTheUsersOwn_data()
    {
        QTest::addColumn<std::optional<QString>>("runtime");
        QTest::addColumn<bool>("own");
        QTest::newRow("absolute") << std::optional<QString>(u"/run/user/test"_s) << true;
        QTest::newRow("relative") << std::optional<QString>(u"run/user"_s) << false;
        QTest::newRow("empty") << std::optional<QString>(QString()) << false;
        QTest::newRow("unset") << std::optional<QString>() << false;
    }

    void theLockAndSocketAreTheUsersOwn()
    {
        QFETCH(std::optional<QString>, runtime);
        QFETCH(bool, own);
        QTemporaryDir temporary;
        const test::ScopedEnv folder("XDG_RUNTIME_DIR",
                                     runtime ? std::optional<std::string>(runtime->toStdString()) : std::nullopt);
        const test::ScopedEnv shared("TMPDIR", temporary.path().toStdString());
        const QString privateFolder = temporary.path() + u"/korvane-"_s + QString::number(::getuid());
        QCOMPARE(SingleInstance::lockPath(), (own ? *runtime : privateFolder) + u"/korvane.lock"_s);
        QCOMPARE(SingleInstance::socketPath(), (own ? *runtime : privateFolder) + u"/korvane.socket"_s);
    }

    // A peer that is no launch holds neither the running instance's memory nor its connection: one that
    // sends more than a request without ending its line, or nothing for too long, is dropped, and a
    // launch after it is still answered.
    void aPeerThatSendsNoRequestIsDropped_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<int>("requestMs");
        // Only the length drops the first: the time it is given is far longer than the wait.
        QTest::newRow("a line longer than a request") << QByteArray(64 * 1024, 'x') << 600000;
        QTest::newRow("nothing") << QByteArray() << 100;
        QTest::newRow("a request without its line end") << QByteArray("show") << 100;
    }

    void aPeerThatSendsNoRequestIsDropped()
    {
        QFETCH(QByteArray, sent);
        QFETCH(int, requestMs);
        SingleInstance instance(nullptr, std::chrono::milliseconds(requestMs));
        QVERIFY(instance.claim());
        instance.listen();
        QSignalSpy shown(&instance, &SingleInstance::showRequested);

        QLocalSocket peer;
        peer.connectToServer(SingleInstance::socketPath());
        QVERIFY(peer.waitForConnected(5000));
        peer.write(sent);
        QTRY_COMPARE(peer.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(shown.count(), 0);

        QLocalSocket launch;
        launch.connectToServer(SingleInstance::socketPath());
        QVERIFY(launch.waitForConnected(5000));
        launch.write(SingleInstance::kShowRequest);
        QTRY_VERIFY(launch.canReadLine());
        QCOMPARE(launch.readLine(), QByteArray(SingleInstance::kShownAnswer));
        QCOMPARE(shown.count(), 1);
    }
};

KORVANE_QTEST_MAIN(SingleInstanceTest)
#include "SingleInstanceTest.moc"
