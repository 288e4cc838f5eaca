// The prompt before a partial export: the question in its own text, not only in a title bar that a sheet
// may not show, and hyphenated part names that never break after their hyphen.
#include "components/PartialExportPrompt.h"

#include "support/QtTestMain.h"

#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTextLayout>

using namespace korvane;
using namespace Qt::StringLiterals;

namespace {

/// The lines `text` takes in `font` at `width`, as a label wraps it.
QStringList linesAt(const QString& text, const QFont& font, int width)
{
    QStringList lines;
    for (const QString& paragraph : text.split(u'\n')) {
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            lines << paragraph.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
    }
    return lines;
}

} // namespace

class PartialExportPromptTest : public QObject
{
    Q_OBJECT

private slots:

    void theQuestionHeadsThePromptAndPartNamesStayWhole_data()
    {
        QTest::addColumn<QString>("failures");
        QTest::addColumn<QString>("wholeWord");
        QTest::newRow("a report's parts")
            << u"Some parts of the report couldn't be loaded: Ratings, In-App Purchases, Version History, Reviews. "
               u"Apple's server returned an error (HTTP 503)."_s
            << u"In-App"_s;
        QTest::newRow("a comparison's details")
            << u"Couldn't load the in-app purchases of Notes: timed out."_s << u"in-app"_s;
    }

    void theQuestionHeadsThePromptAndPartNamesStayWhole()
    {
        QFETCH(QString, failures);
        QFETCH(QString, wholeWord);
        QWidget window;
        window.resize(700, 500);
        window.show();
        QMessageBox* prompt =
            PartialExportPrompt::open(window,
                                      {u"Export a Partial Report?"_s, failures,
                                       u"The file will say which parts couldn't be loaded."_s, u"Export Report"_s},
                                      &window, [] {});
        QCOMPARE(prompt->text(), u"Export a Partial Report?"_s);
        QVERIFY(prompt->informativeText().replace(QChar(0x2011), u'-').startsWith(failures));

        const auto* informative = prompt->findChild<QLabel*>(u"qt_msgbox_informativelabel"_s);
        QVERIFY(informative != nullptr);
        const QString head = wholeWord.section(u'-', 0, 0);
        // At any width a prompt may take, no line ends inside the word.
        for (int width = 80; width <= 420; width += 4) {
            for (const QString& line : linesAt(informative->text(), informative->font(), width)) {
                QVERIFY2(!line.endsWith(head + u'-') && !line.endsWith(head + QChar(0x2011)),
                         qPrintable(u"at %1 px a line ends \u201C%2\u201D"_s.arg(width).arg(line)));
            }
        }
        prompt->reject();
    }
};

KORVANE_QTEST_MAIN(PartialExportPromptTest)
#include "PartialExportPromptTest.moc"
