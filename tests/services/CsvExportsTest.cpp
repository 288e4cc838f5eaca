#include "models/CollectionExporter.h"
#include "models/WatchedApp.h"
#include "platform/ModelContext.h"
#include "platform/Store.h"
#include "services/LibraryTransfer.h"
#include "services/ReviewExporter.h"
#include "support/AppRecord.h"
#include "support/CsvReader.h"
#include "support/TempXdg.h"

#include <functional>
#include <gtest/gtest.h>

namespace korvane {
namespace {

// Texts a store or a user may write that a CSV reader takes for the end of a field or of a row.
const std::vector<std::pair<const char*, std::string>> kSplittingTexts = {
    {"a carriage return alone", "Title\rFAKE ROW,1,2"},
    {"a line feed", "Title\nFAKE ROW"},
    {"both", "Title\r\nFAKE ROW"},
    {"a carriage return last", "Title\r"},
    {"commas and quotes", "Say \"hi\", then, \"bye\""},
};

// A place where a CSV export writes a text from the store or the user: the export of two records with
// `text` in that place of each, and the column the reader finds it in.
struct CsvField
{
    std::string name;
    std::function<std::string(const std::string& text)> csv;
    std::size_t column;
};

AppReview reviewWith(const std::string& title, const std::string& author, const std::string& body,
                     const std::string& response)
{
    AppReview review;
    review.rating = 4;
    review.title = title;
    review.userName = author;
    review.body = body;
    review.developerResponse = response;
    return review;
}

std::string reviewsCsv(const AppReview& review)
{
    return ReviewExporter::csv({review, review});
}

std::string collectionCsv(const std::string& name, const std::string& seller, const std::string& note)
{
    ITunesApp app = test::appRecord(7, name);
    app.sellerName = seller;
    const CollectionEntry entry(app, Platform::iphone, "us", note);
    return CollectionExporter::text(CollectionExporter::Format::csv, AppCollection("Tools", "folder"), {entry, entry});
}

class CsvExportsTest : public test::XdgTest
{
protected:
    // A library of its own for each export: a watched app and a collection entry for each of two apps.
    std::string libraryCsv(const std::string& watchedName, const std::string& collectionName,
                           const std::string& entryName, const std::string& note)
    {
        Store store = Store::open(xdg.root() / ("library-" + std::to_string(++m_libraries) + ".store"));
        ModelContext& context = store.mainContext();
        AppCollection collection(collectionName, "folder");
        context.insert(collection);
        for (const std::int64_t trackId : {1, 2}) {
            WatchedApp watched(test::appRecord(trackId, watchedName, 0.99), Platform::mac, "us");
            context.insert(watched);
            CollectionEntry entry(test::appRecord(trackId, entryName), Platform::mac, "us", note);
            entry.collection = collection.id;
            context.insert(entry);
        }
        context.save();
        return LibraryTransfer::exportCSV(context);
    }

    std::vector<CsvField> fields()
    {
        const auto library = [this](std::size_t which) {
            return [this, which](const std::string& text) {
                const auto at = [&](std::size_t place) {
                    return place == which ? text : std::string("Plain");
                };
                return libraryCsv(at(0), at(1), at(2), at(3));
            };
        };
        return {
            {"ReviewTitle", [](const auto& text) { return reviewsCsv(reviewWith(text, "sam", "Body", "")); }, 1},
            {"ReviewAuthor", [](const auto& text) { return reviewsCsv(reviewWith("Title", text, "Body", "")); }, 2},
            {"ReviewBody", [](const auto& text) { return reviewsCsv(reviewWith("Title", "sam", text, "")); }, 5},
            {"DeveloperResponse", [](const auto& text) { return reviewsCsv(reviewWith("Title", "sam", "Body", text)); },
             6},
            {"CollectionApp", [](const auto& text) { return collectionCsv(text, "Maker", ""); }, 0},
            {"CollectionDeveloper", [](const auto& text) { return collectionCsv("Seven", text, ""); }, 1},
            {"CollectionNote", [](const auto& text) { return collectionCsv("Seven", "Maker", text); }, 4},
            {"LibraryWatchedName", library(0), 2},
            {"LibraryCollectionName", library(1), 1},
            {"LibraryEntryName", library(2), 2},
            {"LibraryNote", library(3), 8},
        };
    }

private:
    int m_libraries = 0;
};

// Each record reads back as one row under the header, with as many fields, the text whole in its place.
TEST_F(CsvExportsTest, EveryTextReadsBackWholeInItsOwnRow)
{
    for (const CsvField& field : fields()) {
        for (const auto& [label, text] : kSplittingTexts) {
            SCOPED_TRACE(field.name + ", " + label);
            const std::string written = field.csv(text);
            const auto rows = test::readCsv(written);
            ASSERT_GE(rows.size(), 3U) << written;
            const std::size_t records = field.name.starts_with("Library") ? 4 : 2;
            ASSERT_EQ(rows.size(), records + 1) << written;
            std::size_t holding = 0;
            for (std::size_t row = 1; row < rows.size(); ++row) {
                ASSERT_EQ(rows[row].size(), rows[0].size()) << written;
                holding += rows[row][field.column] == text ? 1 : 0;
            }
            EXPECT_EQ(holding, 2U) << written;
        }
    }
}

} // namespace
} // namespace korvane
