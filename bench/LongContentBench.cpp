// Store texts far longer than any real one, as a hostile or broken store may send them: the app report's
// PDF and its printing to a file, of an app with one 100 KB review and of an app with a 100 KB name, a review text of
// 100 KB asked for its height again and again as a layout does, and the comparison's PDF of an app whose name runs over
// several pages, and the result list showing four apps of which one has a 1 MB name, in each of its layouts. Each runs
// on the window's thread, so each should take well under a second (the report's PDFs took a minute and seven before
// their paragraphs were cut at every page in one edit; the label's heights seconds before it kept them; the list
// seconds before its rows measured a name only as far as it shows).

#include "BenchApplication.h"
#include "app/AppDefaults.h"
#include "app/AppState.h"
#include "app/ImageLoader.h"
#include "components/AppResultsView.h"
#include "components/LineLimitedLabel.h"
#include "components/PaginatedPDF.h"
#include "services/ArtworkFetcher.h"
#include "views/reports/AppReportPdf.h"
#include "views/reports/AppReportPrinter.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPrinter>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>

namespace korvane {
namespace {

// Words of ordinary length, as a long text is made of.
std::string longText(std::size_t bytes)
{
    std::string text;
    for (int word = 0; text.size() < bytes; ++word) {
        text += "word" + std::to_string(word % 1000) + ' ';
    }
    return text;
}

AppReportExporter::Input reportInput()
{
    AppReportExporter::Input input;
    input.app.trackId = 1;
    input.app.trackName = "Skies";
    input.country = "us";
    return input;
}

void reportPdfWithALongReview(benchmark::State& state)
{
    benchApplication();
    AppReportExporter::Input input = reportInput();
    AppReview review;
    review.title = "Long";
    review.body = longText(100 * 1024);
    review.userName = "reader";
    review.rating = 3;
    input.enrichment.reviews = {review};
    for (auto _ : state) {
        benchmark::DoNotOptimize(AppReportExporter::pdf(input));
    }
}

BENCHMARK(reportPdfWithALongReview)->Unit(benchmark::kMillisecond)->Iterations(1);

void reportPdfWithALongName(benchmark::State& state)
{
    benchApplication();
    AppReportExporter::Input input = reportInput();
    input.app.trackName = longText(100 * 1024);
    for (auto _ : state) {
        benchmark::DoNotOptimize(AppReportExporter::pdf(input));
    }
}

BENCHMARK(reportPdfWithALongName)->Unit(benchmark::kMillisecond)->Iterations(1);

// Print, from the menu's action to the print dialog and, the dialog answered with a PDF file, to the
// written file: the two spans the window's thread is held for. `toDialog` and `inAll` in milliseconds.
void printReport(benchmark::State& state, const AppReportExporter::Input& input)
{
    benchApplication();
    QTemporaryDir folder;
    ArtworkFetcher::Options options;
    options.cacheDir = folder.path().toStdString();
    ImageLoader loader(std::make_shared<ArtworkFetcher>(options));
    const QString output = folder.filePath(QStringLiteral("report.pdf"));
    double toDialog = 0;
    double inAll = 0;
    for (auto _ : state) {
        QElapsedTimer held;
        held.start();
        AppReportPrinter::printPDF(
            input, loader, nullptr,
            [&](QPrinter& printer, QWidget*) {
                toDialog += static_cast<double>(held.nsecsElapsed()) / 1e6;
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(output);
                return true;
            },
            QPageSize(QPageSize::Letter));
        inAll += static_cast<double>(held.nsecsElapsed()) / 1e6;
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["toDialog"] = toDialog / runs;
    state.counters["inAll"] = inAll / runs;
}

void printWithALongReview(benchmark::State& state)
{
    AppReportExporter::Input input = reportInput();
    AppReview review;
    review.title = "Long";
    review.body = longText(100 * 1024);
    review.userName = "reader";
    review.rating = 3;
    input.enrichment.reviews = {review};
    printReport(state, input);
}

BENCHMARK(printWithALongReview)->Unit(benchmark::kMillisecond)->Iterations(1);

void printWithALongName(benchmark::State& state)
{
    AppReportExporter::Input input = reportInput();
    input.app.trackName = longText(100 * 1024);
    printReport(state, input);
}

BENCHMARK(printWithALongName)->Unit(benchmark::kMillisecond)->Iterations(1);

// The questions a layout asks of an expanded review: its height at a few widths, many times over.
void longLabelHeights(benchmark::State& state)
{
    benchApplication();
    LineLimitedLabel label;
    label.setFullText(QString::fromStdString(longText(100 * 1024)));
    for (auto _ : state) {
        for (int question = 0; question < 50; ++question) {
            benchmark::DoNotOptimize(label.heightForWidth(500 + question % 3));
        }
    }
}

BENCHMARK(longLabelHeights)->Unit(benchmark::kMillisecond);

void comparePdfWithANameOverSeveralPages(benchmark::State& state)
{
    benchApplication();
    QWidget view;
    view.setFixedWidth(400);
    auto* column = new QVBoxLayout(&view);
    auto* name = new QLabel(QString::fromStdString(longText(20 * 1024)), &view);
    name->setWordWrap(true);
    column->addWidget(name);
    const PaginatedPDF::Geometry letter{612, 792, 36};
    for (auto _ : state) {
        benchmark::DoNotOptimize(PaginatedPDF::writeViewPages(view, letter, 0.7));
    }
}

BENCHMARK(comparePdfWithANameOverSeveralPages)->Unit(benchmark::kMillisecond)->Iterations(1);

// From a new list of four apps, one named with 1 MB of words and marks, to its first painted frame.
void resultsWithAMegabyteName(benchmark::State& state)
{
    benchApplication();
    QTemporaryDir folder;
    ArtworkFetcher::Options options;
    options.cacheDir = folder.path().toStdString();
    ImageLoader loader(std::make_shared<ArtworkFetcher>(options));
    AppDefaults defaults(std::filesystem::path(folder.path().toStdString()) / "defaults.json");
    AppState appState(defaults);
    std::vector<ITunesApp> apps;
    for (int i = 0; i < 4; ++i) {
        ITunesApp app;
        app.trackId = 1 + i;
        app.trackName = i == 1 ? "Caf\u00E9 " + longText(1024 * 1024) : "Skies " + std::to_string(i);
        app.sellerName = app.trackName;
        app.primaryGenreName = "Weather";
        app.price = 0.99;
        app.formattedPrice = "$0.99";
        apps.push_back(std::move(app));
    }
    const auto layout = static_cast<ResultsLayout>(state.range(0));
    for (auto _ : state) {
        AppResultsView::Dependencies dependencies;
        dependencies.loader = &loader;
        AppResultsView view(appState, dependencies);
        view.setResultsLayout(layout);
        view.resize(1100, 800);
        view.setApps(apps, {"us", Platform::iphone});
        view.show();
        benchmark::DoNotOptimize(view.grab());
    }
}

BENCHMARK(resultsWithAMegabyteName)
    ->Arg(static_cast<int>(ResultsLayout::grid))
    ->Arg(static_cast<int>(ResultsLayout::list))
    ->Arg(static_cast<int>(ResultsLayout::showcase))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
} // namespace korvane
