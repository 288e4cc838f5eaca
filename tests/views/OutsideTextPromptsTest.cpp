#include "app/AppState.h"
#include "app/Services.h"
#include "app/StoreWorker.h"
#include "components/ElidedLabel.h"
#include "components/FileExporter.h"
#include "components/PlainTextWidgets.h"
#include "components/SaveFailureAlert.h"
#include "models/Environment.h"
#include "platform/AppPaths.h"
#include "platform/StoreError.h"
#include "support/AppRecord.h"
#include "support/FakeStore.h"
#include "support/LocaleGuard.h"
#include "support/PageHarness.h"
#include "support/QtTestMain.h"
#include "views/compare/ComparePage.h"

#include <QHelpEvent>
#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextDocument>
#include <algorithm>
#include <functional>
#include <memory>

using namespace korvane;
using namespace korvane::test;
using namespace Qt::StringLiterals;

namespace {

// Store texts that read as markup: a live link, a picture, an entity and emphasis. The second has no
// "/", so that it can be part of a file name.
const QStringList kMarkupTexts = {
    uR"(Hname <a href="http://127.0.0.1:9/CLICKED">LINK</a> <img src="http://127.0.0.1:9/x.png"> &amp; <b>BOLD</b>)"_s,
    uR"(<b>BOLD<b> &amp; <img src=x.png> <i>it)"_s,
};

/// What a label shows: its text, or what a reader of the text as markup shows when the label reads it so.
QString shownText(const QLabel& label)
{
    const bool markup =
        label.textFormat() == Qt::RichText || (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()));
    if (!markup) {
        return label.text();
    }
    QTextDocument document;
    document.setHtml(label.text());
    return document.toPlainText();
}

/// A text as it was set, and as it shows.
struct Shown
{
    QString set;
    QString shown;
};

/// Each label of a message box with a text.
QList<Shown> shownLabels(const QMessageBox& box)
{
    QList<Shown> labels;
    for (const QLabel* label : box.findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) {
            labels.append({label->text(), shownText(*label)});
        }
    }
    return labels;
}

CompareEntry compareEntry(std::int64_t id, const QString& name)
{
    ITunesApp app = appRecord(id, name.toStdString(), 0.99);
    app.formattedPrice = "$0.99";
    app.kind = "software";
    return {app, Platform::iphone, "us"};
}

} // namespace

// Every prompt and tip that may quote the store, a file name or a system's words shows them as written:
// no link to follow, no picture loaded, no entity read.
class OutsideTextPromptsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<LocaleGuard> m_locale;
    std::unique_ptr<FakeStore> m_fake;
    std::unique_ptr<PageHarness> m_app;
    QTemporaryDir m_folder;

    using Place = std::function<QList<Shown>(OutsideTextPromptsTest&, const QString& outside)>;

    // Compare › Export PDF with the apps' lookups failing: the prompt names the apps.
    QList<Shown> partialComparisonPrompt(const QString& outside)
    {
        m_fake->answerWith("/lookup", [](const RecordedRequest&) { return FakeReply::withStatus(503); });
        m_app->state->setCompareSelection({compareEntry(1, outside), compareEntry(2, outside + u" 2"_s)});
        ComparePage page(*m_app->context);
        page.resize(1100, 800);
        page.show();
        QSignalSpy asked(&page, &ComparePage::partialExportPromptShown);
        [&] {
            QTRY_VERIFY(!page.refreshFailures().empty() && !page.isLoadingPurchases());
        }();
        page.exportButton().click();
        if (asked.count() != 1) {
            return {};
        }
        return shownLabels(*asked.front().front().value<QMessageBox*>());
    }

    // A comparison written to a file that cannot be made names the file.
    QList<Shown> comparisonExportFailure(const QString& outside)
    {
        m_app->state->setCompareSelection({compareEntry(1, u"One"_s)});
        ComparePage page(*m_app->context);
        page.show();
        page.writePDF(m_folder.filePath(u"missing/"_s + outside + u".pdf"_s));
        auto* alert = page.findChild<QMessageBox*>(u"exportPdfAlert"_s);
        return alert ? shownLabels(*alert) : QList<Shown>();
    }

    // An export written to a file that cannot be made names the file.
    QList<Shown> exportFailure(const QString& outside)
    {
        QWidget host;
        FileExporter::writeOrReport(&host, m_folder.filePath(u"missing/"_s + outside + u".md"_s), "text");
        auto* alert = host.findChild<QMessageBox*>(u"exportFailedAlert"_s);
        return alert ? shownLabels(*alert) : QList<Shown>();
    }

    // A change the store refused, named with a store name, with the store's words as its reason.
    QList<Shown> saveFailure(const QString& outside)
    {
        SaveFailureAlert alert(m_app->services->storeWorker());
        m_app->services->storeWorker().write(u"Remove \u201C%1\u201D from the watchlist"_s.arg(outside),
                                             [outside](ModelContext&) { throw StoreError(outside.toStdString()); });
        QMessageBox* box = nullptr;
        [&] {
            QTRY_VERIFY((box = alert.alert()) != nullptr);
        }();
        return box ? shownLabels(*box) : QList<Shown>();
    }

    // A name cut short shows whole in its tip.
    QList<Shown> cutNameTip(const QString& outside)
    {
        ElidedLabel label;
        label.setText(outside);
        label.resize(40, 20);
        label.show();
        QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), label.mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(&label, &help);
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* tip = qobject_cast<QLabel*>(widget); tip && tip->objectName() == "qtooltip_label"_L1) {
                return {{outside, shownText(*tip)}};
            }
        }
        return {};
    }

    struct PlaceRow
    {
        const char* name;
        Place shown;
        /// The text is part of a file name, which holds no "/".
        bool inFileName = false;
    };

    static const std::vector<PlaceRow>& places()
    {
        static const std::vector<PlaceRow> all = {
            {"partial comparison prompt", &OutsideTextPromptsTest::partialComparisonPrompt},
            {"comparison export failure", &OutsideTextPromptsTest::comparisonExportFailure, true},
            {"export failure", &OutsideTextPromptsTest::exportFailure, true},
            {"save failure", &OutsideTextPromptsTest::saveFailure},
            {"cut name's tip", &OutsideTextPromptsTest::cutNameTip},
        };
        return all;
    }

private slots:

    void initTestCase()
    {
        // The prompt's signal carries the prompt itself, which the spy keeps.
        qRegisterMetaType<QMessageBox*>();
        // As the application does before its first window.
        PlainTextWidgets::install();
    }

    void init()
    {
        m_locale = std::make_unique<LocaleGuard>("en_US.UTF-8", "UTC");
        m_fake = std::make_unique<FakeStore>();
        Environment::overrideValue("KORVANE_SEARCH_URL", m_fake->baseUrl());
        Environment::overrideValue("KORVANE_WEB_URL", m_fake->baseUrl());
        static int opened = 0;
        m_app = std::make_unique<PageHarness>(AppPaths::dataDir() / ("prompts-" + std::to_string(++opened) + ".store"));
    }

    void cleanup()
    {
        m_app.reset();
        m_fake.reset();
        m_locale.reset();
    }

    void outsideTextShowsAsWritten_data()
    {
        QTest::addColumn<int>("place");
        QTest::addColumn<QString>("outside");
        for (std::size_t i = 0; i < places().size(); ++i) {
            for (int text = 0; text < kMarkupTexts.size(); ++text) {
                if (!places()[i].inFileName || !kMarkupTexts[text].contains(u'/')) {
                    QTest::addRow("%s, text %d", places()[i].name, text) << static_cast<int>(i) << kMarkupTexts[text];
                }
            }
        }
    }

    void outsideTextShowsAsWritten()
    {
        QFETCH(int, place);
        QFETCH(QString, outside);
        const QList<Shown> labels = places()[static_cast<std::size_t>(place)].shown(*this, outside);
        QVERIFY2(
            std::any_of(labels.begin(), labels.end(), [&](const Shown& label) { return label.set.contains(outside); }),
            "no label holds the text");
        // Each label that holds the text shows it as written.
        for (const Shown& label : labels) {
            QVERIFY2(!label.set.contains(outside) || label.shown.contains(outside), qPrintable(label.shown));
        }
    }
};

KORVANE_QTEST_MAIN(OutsideTextPromptsTest)
#include "OutsideTextPromptsTest.moc"
