#include "app/SingleInstance.h"

#include "support/QtTestMain.h"

#include <unistd.h>

using namespace korvane;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(std::optional<QString>)

// The lock and the socket of the running instance lie in the user's own runtime folder, or, where
// XDG_RUNTIME_DIR names none (unset, empty or relative), in the shared temporary folder under names
// that carry the user's id, so that another user's instance neither blocks nor answers this one.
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
        const QString temporary = u"/tmp/korvane-single-instance-test"_s;
        const test::ScopedEnv folder("XDG_RUNTIME_DIR",
                                     runtime ? std::optional<std::string>(runtime->toStdString()) : std::nullopt);
        const test::ScopedEnv shared("TMPDIR", temporary.toStdString());
        const QString uid = QString::number(::getuid());
        QCOMPARE(SingleInstance::lockPath(),
                 own ? *runtime + u"/korvane.lock"_s : temporary + u"/korvane.lock-"_s + uid);
        QCOMPARE(SingleInstance::socketPath(),
                 own ? *runtime + u"/korvane.socket"_s : temporary + u"/korvane.socket-"_s + uid);
    }
};

KORVANE_QTEST_MAIN(SingleInstanceTest)
#include "SingleInstanceTest.moc"
