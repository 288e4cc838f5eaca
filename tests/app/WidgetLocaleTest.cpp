/*
 * Starts the whole application under several system locales and checks that Qt's default locale
 * ends up English in language while numbers and dates follow the region. Each row sets Qt's
 * default and the system's locale first, then creates KorvaneApp, because the application makes
 * its choice from what it finds there.
 */
#include "app/KorvaneApp.h"
#include "support/LocaleGuard.h"
#include "support/QtTestMain.h"
#include "support/RowFolders.h"
#include "views/settings/UpdateActivitySettings.h"

#include <QDate>
#include <QLocale>
#include <QSpinBox>

using namespace korvane;
using namespace Qt::StringLiterals;

// The widgets Qt draws itself speak English in the user's region, as Korvane's own texts do, whatever
// language the system's locale would give them.
class WidgetLocaleTest : public QObject
{
    Q_OBJECT

    test::RowFolders m_folders;

private slots:

    void init()
    {
        m_folders.begin();
        m_before = QLocale();
    }

    void cleanup()
    {
        // The default locale is shared by the whole process. It is restored before the check
        // below, which returns early on failure.
        QLocale::setDefault(m_before);
        const std::string leftOpen = m_folders.end();
        QVERIFY2(leftOpen.empty(), leftOpen.c_str());
    }

    void qtsOwnWidgetsSpeakEnglishInTheUsersRegion_data()
    {
        // The date is 2 December 2026, so day and month cannot be confused: 12/2/26 is month
        // first, 02/12/2026 day first.
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("shortDate");
        QTest::newRow("ar_EG: Latin digits") << u"ar_EG.UTF-8"_s << u"1,234.5"_s << u"12/2/26"_s;
        QTest::newRow("de_DE: German separators, English words") << u"de_DE.UTF-8"_s << u"1.234,5"_s << u"02/12/2026"_s;
        QTest::newRow("ja_JP") << u"ja_JP.UTF-8"_s << u"1,234.5"_s << u"12/2/26"_s;
        QTest::newRow("en_GB: day first") << u"en_GB.UTF-8"_s << u"1,234.5"_s << u"02/12/2026"_s;
    }

    void qtsOwnWidgetsSpeakEnglishInTheUsersRegion()
    {
        QFETCH(QString, locale);
        QFETCH(QString, number);
        QFETCH(QString, shortDate);
        // What Qt would take from the system's locale without the application's choice.
        QLocale::setDefault(QLocale(locale.section(u'.', 0, 0)));
        // Must come before KorvaneApp is created, and outlives it because locals are destroyed in
        // reverse order.
        test::LocaleGuard guard(locale.toStdString());
        KorvaneApp korvane;
        korvane.showSettings();
        auto* activity = korvane.settingsWindow()->findChild<UpdateActivitySettings*>();
        QVERIFY(activity != nullptr);
        QStringList months;
        // The steppers' texts show the digits a real widget draws. They are compared in
        // findChildren order, so rearranging the steppers changes the list.
        for (const QSpinBox* stepper : activity->findChildren<QSpinBox*>()) {
            months << stepper->text();
        }
        QCOMPARE(months, (QStringList{u"6"_s, u"12"_s, u"24"_s}));

        // A default-constructed QLocale is a copy of the current default, here the one in force
        // after the application started.
        const QLocale qts;
        QCOMPARE(qts.language(), QLocale::English);
        QCOMPARE(qts.toString(1234.5, 'f', 1), number);
        QCOMPARE(qts.toString(QDate(2026, 12, 2), QLocale::ShortFormat), shortDate);
        QCOMPARE(qts.monthName(12, QLocale::ShortFormat), u"Dec"_s);
        korvane.settingsWindow()->close();
    }

private:
    QLocale m_before;
};

KORVANE_QTEST_MAIN(WidgetLocaleTest)

#include "WidgetLocaleTest.moc"
