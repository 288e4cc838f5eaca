/*
 * Collects a tool tip from each of several places that quote store text, shows it through
 * QToolTip, and reads back what the visible label displays. Each data row carries a function that
 * builds its widget or model row and returns the tip; the test passes that string to shown(),
 * which interprets the label's text as its format demands. A tip passes when the markup appears
 * character for character and no image was parsed from it. The harness is rebuilt for each row,
 * and the plain-text handling is installed once before the first.
 */
#include "app/Services.h"
#include "components/EditorsChoiceBadge.h"
#include "components/PlainTextWidgets.h"
#include "support/AppRecord.h"
#include "support/FakeStore.h"
#include "support/PageHarness.h"
#include "support/QtTestMain.h"
#include "views/detail/AppDetailPage.h"
#include "views/detail/sections/AppLinksBlock.h"
#include "views/detail/sections/DeveloperAppsSection.h"
#include "views/developer/BundleMemberModel.h"
#include "views/myapps/MyAppsModel.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolButton>
#include <QToolTip>
#include <functional>

using namespace korvane;
using namespace Qt::StringLiterals;

/// Makes the tool tip of one place over the harness's services and returns it.
using TipMaker = std::function<QString(test::PageHarness&)>;
// Lets addColumn and QFETCH carry the function through QVariant. The macro has to stand outside
// any namespace.
Q_DECLARE_METATYPE(TipMaker)

namespace {

// A name or an address as the store, a bundle's folder or a damaged library may write it.
const QString kMarkup = uR"(<img src="/tmp/korvane-tip.png"><b>Skies</b>)"_s;

struct ShownTip
{
    // Kept apart from the text because a parsed image leaves nothing readable in the plain text.
    bool hasImage = false;
    QString text;
};

// The tip as the application's tool tip shows it: its label reads markup only when told to.
ShownTip shown(const QString& tip)
{
    // Goes through the real tool tip rather than the string alone, so whatever the application
    // installed for tool tips takes part.
    QToolTip::showText(QPoint(20, 20), tip);
    QLabel* label = nullptr;
    // The tip label's class is private to Qt, so it is found by class name among the top-level
    // windows. The visibility test skips a hidden label left from an earlier tip.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->inherits("QTipLabel") && top->isVisible()) {
            label = qobject_cast<QLabel*>(top);
        }
    }
    if (label == nullptr) {
        // This text does not contain the markup, so the caller's check fails and prints a readable
        // reason.
        return {false, u"<no tool tip showed>"_s};
    }
    QTextDocument document;
    // Follows QLabel's own rule for choosing a format. The raw markup under AutoText would count
    // as rich text, because it opens with an img tag: the document would then hold an image and
    // "Skies" without its tags.
    if (label->textFormat() == Qt::RichText || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(tip))) {
        document.setHtml(label->text());
    } else {
        document.setPlainText(label->text());
    }
    QToolTip::hideText();
    ShownTip seen{false, document.toPlainText()};
    // An inline image is a fragment with an image format, so each fragment of each block is looked
    // at; one hit keeps the flag set.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            seen.hasImage = seen.hasImage || fragment.fragment().charFormat().isImageFormat();
        }
    }
    return seen;
}

} // namespace

// A tool tip that quotes a store text shows it as written and loads no picture from it.
class StoreTextToolTipsTest : public QObject
{
    Q_OBJECT

    test::FakeStore m_fake;
    std::unique_ptr<test::PageHarness> m_harness;

    // The markup goes in as the seller's name, the text both detail page rows expect in their
    // tips.
    ITunesApp developersApp() const
    {
        ITunesApp app = test::appRecord(5, "Shown");
        app.sellerName = kMarkup.toStdString();
        app.artistId = 77;
        return app;
    }

private slots:

    void initTestCase()
    {
        test::PageHarness::useStoreAt(m_fake.baseUrl());
        // As the application does before its first window.
        PlainTextWidgets::install();
    }

    void init() { m_harness = test::PageHarness::fresh("tips"); }

    void cleanup() { m_harness.reset(); }

    void aTipShowsTheStoreTextAsWritten_data()
    {
        // The column holds functions, not finished tips: Qt Test runs this data function before
        // the per-row init(), so the harness is handed over only when the test calls them.
        QTest::addColumn<TipMaker>("tip");
        QTest::newRow("the header's developer link") << TipMaker([this](test::PageHarness& harness) {
            AppDetailPage page(developersApp(), std::string("us"), Platform::iphone, *harness.context);
            auto* link = page.findChild<QPushButton*>(u"developerLink"_s);
            return link != nullptr ? link->toolTip() : QString();
        });
        QTest::newRow("the developer's apps section") << TipMaker([this](test::PageHarness& harness) {
            AppDetailPage page(developersApp(), std::string("us"), Platform::iphone, *harness.context);
            page.state().setDeveloperApps({test::appRecord(1, "One")});
            auto* section = page.findChild<DeveloperAppsSection*>();
            return section != nullptr ? section->titleLabel()->toolTip() : QString();
        });
        QTest::newRow("a link's address") << TipMaker([](test::PageHarness&) {
            AppLinksBlock block({{u"Developer Website"_s, u"safari"_s, u"https://skies.example/"_s + kMarkup}});
            auto* row = block.findChild<QToolButton*>();
            return row != nullptr ? row->toolTip() : QString();
        });
        QTest::newRow("the editors' choice badge")
            << TipMaker([](test::PageHarness&) { return EditorsChoiceBadge(kMarkup, false).toolTip(); });
        QTest::newRow("a bundle's member") << TipMaker([](test::PageHarness&) {
            BundleMemberRow row;
            row.member = {1, kMarkup.toStdString()};
            return BundleMemberModel::toolTip(row);
        });
        QTest::newRow("an owned app's folder") << TipMaker([](test::PageHarness& harness) {
            MyAppsModel model(harness.services->images());
            MyAppsRow row;
            row.app.installedPath = "/Applications/" + kMarkup.toStdString() + ".app";
            model.setRows(std::nullopt, {row});
            return model.index(0).data(Qt::ToolTipRole).toString();
        });
    }

    void aTipShowsTheStoreTextAsWritten()
    {
        QFETCH(TipMaker, tip);
        const ShownTip seen = shown(tip(*m_harness));
        // Looks for the markup inside the tip instead of comparing the whole, since a tip may put
        // words around it, as the folder row does with "/Applications/" before and ".app" after.
        QVERIFY2(seen.text.contains(kMarkup), qPrintable(seen.text));
        QVERIFY(!seen.hasImage);
    }
};

KORVANE_QTEST_MAIN(StoreTextToolTipsTest)
#include "StoreTextToolTipsTest.moc"
