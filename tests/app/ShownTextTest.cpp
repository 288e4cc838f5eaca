#include "app/ShownText.h"

#include "support/QtTestMain.h"

using namespace korvane;

// Outside text as the window shows it: a text of lines keeps each line without joining two words, a
// field of one line never starts a line, and neither keeps a character that acts instead of showing.
class ShownTextTest : public QObject
{
    Q_OBJECT

private slots:

    void aTextShowsItsLinesAndAFieldOneLine_data()
    {
        QTest::addColumn<QString>("outside");
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("oneLine");
        QTest::newRow("line feed") << QStringLiteral("Title\nFAKE ROW") << QStringLiteral("Title\nFAKE ROW")
                                   << QStringLiteral("Title FAKE ROW");
        QTest::newRow("carriage return alone") << QStringLiteral("Title\rFAKE ROW") << QStringLiteral("Title\nFAKE ROW")
                                               << QStringLiteral("Title FAKE ROW");
        QTest::newRow("both") << QStringLiteral("Title\r\nFAKE ROW") << QStringLiteral("Title\nFAKE ROW")
                              << QStringLiteral("Title FAKE ROW");
        QTest::newRow("line separator") << QStringLiteral("Title\u2028FAKE ROW") << QStringLiteral("Title\nFAKE ROW")
                                        << QStringLiteral("Title FAKE ROW");
        QTest::newRow("bidirectional override and controls")
            << QStringLiteral("\u202EBIDIevil\u202C \x1B[31mESC\x7F BS\x08") << QStringLiteral("BIDIevil [31mESC BS")
            << QStringLiteral("BIDIevil [31mESC BS");
    }

    void aTextShowsItsLinesAndAFieldOneLine()
    {
        QFETCH(QString, outside);
        QFETCH(QString, lines);
        QFETCH(QString, oneLine);
        const std::string bytes = outside.toStdString();
        QCOMPARE(ShownText::from(bytes), lines);
        QCOMPARE(ShownText::cleaned(outside), lines);
        QCOMPARE(ShownText::lineFrom(bytes), oneLine);
        QCOMPARE(ShownText::line(outside), oneLine);
    }
};

KORVANE_QTEST_MAIN(ShownTextTest)
#include "ShownTextTest.moc"
