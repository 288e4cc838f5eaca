#include "support/LocaleGuard.h"
#include "support/MarkdownFields.h"
#include "support/QtTestMain.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

using namespace korvane;

namespace {

// Texts a store or a user may write, each read by a Markdown reader as markup unless escaped.
const std::vector<std::pair<const char*, const char*>> kMarkupTexts = {
    {"images and links",
     R"(![x](http://evil/t.png) <img src="http://evil/v.png"> [click](http://evil/) <http://evil/a>)"},
    {"emphasis, code, HTML and cells", R"(**bold** __strong__ _it_ *it* ~~gone~~ `code` <b>bold</b> a | b)"},
    {"entities and escapes", R"(&lt;b&gt; &amp; &#x26; a\*b\* C:\path\file [^1])"},
    {"what starts a line", "# Heading #\n- item\n+ item\n* item\n1. item\n2) item\n> quoted\n===\n---\n```\nfenced\n"
                           "```\n\n    **indented**\n~~~\n| a | b |\n|---|---|\n[ref]: http://evil/r.png"},
};

} // namespace

// A Markdown export shows every text from the store or the user as it was written, wherever the export
// puts it, and a reader of the file loads no picture from it.
class MarkdownExportsTest : public QObject
{
    Q_OBJECT

private slots:

    void storeTextShowsAsWrittenAndLoadsNothing_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        const auto fields = test::markdownFields();
        for (std::size_t i = 0; i < fields.size(); ++i) {
            for (const auto& [label, text] : kMarkupTexts) {
                QTest::addRow("%s, %s", fields[i].name.c_str(), label)
                    << static_cast<int>(i) << QString::fromUtf8(text);
            }
        }
    }

    void storeTextShowsAsWrittenAndLoadsNothing()
    {
        QFETCH(int, field);
        QFETCH(QString, text);
        const test::LocaleGuard locale("en_US.UTF-8", "UTC");
        const QString markdown = QString::fromStdString(
            test::markdownFields()[static_cast<std::size_t>(field)].markdown(text.toStdString()));
        QTextDocument document;
        document.setMarkdown(markdown, QTextDocument::MarkdownDialectGitHub);
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
                QVERIFY2(!fragment.fragment().charFormat().isImageFormat(), qPrintable(markdown));
            }
        }
        // Line breaks within a paragraph read as spaces, and a field of one line has none.
        QVERIFY2(document.toPlainText().simplified().contains(text.simplified()), qPrintable(markdown));
    }
};

KORVANE_QTEST_MAIN(MarkdownExportsTest)
#include "MarkdownExportsTest.moc"
