/*
 * Holds the help texts and picks one by topic, and also offers the version line and a word
 * wrapper. Most topics are fixed text, while the general, charts and price help are put together
 * on each call from a head, a generated list and a tail, so that commands, genres and storefronts
 * follow their tables. The texts carry no final line feed until they are written to a stream. The
 * wrapper splits its input at line breaks first and then fills each line by grapheme count; the
 * charts help uses it for its genre list.
 */
#include "cli/CLIHelp.h"

#include "cli/CLICommandTable.h"
#include "cli/CLIFormat.h"
#include "cli/CLIPriceFeed.h"
#include "models/AppGenre.h"
#include "models/BuildInfo.h"
#include "models/TextMetrics.h"

namespace korvane::CLICommands {

namespace {

// Stops right after the heading with no line feed, because each line from `commandLines` begins
// with one.
constexpr std::string_view kGeneralTextHead = R"(App Store data on the command line: search, compare and inspect
apps for Mac, iPhone and iPad.

USAGE: korvane <command> [options]

COMMANDS:)";

// Begins with a line feed, which together with the one `helpText` puts before it leaves a blank
// line after the last command. The exit codes are written by hand and have to agree with
// `exitCode` in CLIError.h.
constexpr std::string_view kGeneralTextTail = R"(
GLOBAL OPTIONS:
  -p, --platform <mac|iphone|ipad>
  -c, --country <code>
      --json                    Machine readable output, for agents
      --retry <0-5>             Retries when Apple rate limits
                                (default 2, waiting 20s then 45s)
      --no-retry                Fail fast instead
  -v, --version

Exit codes: 0 ok, 1 nothing found, 2 bad usage, 3 network or
upstream failure (also an answer it left incomplete), 4 rate
limited by Apple.)";

// Printed exactly as laid out here: no help text passes through `wrap` as a whole, so line breaks
// and columns must be kept by hand when an option changes.
constexpr std::string_view kSearchText = R"(Search the App Store.

USAGE: korvane search <term> [options]

OPTIONS:
  -p, --platform <mac|iphone|ipad>  Which store to search (default: mac)
  -c, --country <code>              Two letter storefront (default: the
                                    one set in Korvane)
  -n, --limit <number>              1 to 200 results (default: 25)
  -s, --sort <order>                relevance, price-low, price-high,
                                    rating, popularity, updated,
                                    newest, name
      --json                        Machine readable output
  -h, --help                        This help

FILTERS:
      --free / --paid               Price
      --max-price <amount>
      --min-rating <0-5>
      --min-ratings <count>         Minimum number of ratings
      --genre <name>                Category, as Apple names it
      --updated-within <month|6months|year|2years>
      --max-size <100mb|500mb|2gb>
      --purchases <has-subscription|no-subscription|has-iap|
                   no-iap|buy-outright|subscription-only>
      --architecture <apple-silicon|needs-rosetta>   Mac only
      --released-after <year> / --released-before <year>
      --released-within <months>
      --runs-on <os-version>        Apps that install on this version
      --hide-owned                  Leave out apps in My Apps

Apple has no server-side filters, so a filtered search examines up
to 200 results and returns the first --limit that match. The JSON
reports how many were `scanned`.

EXAMPLES:
  korvane search "markdown editor" --json
  korvane search notes --platform iphone --country gb --limit 10 --json
  korvane search "photo editor" --paid --purchases no-subscription --sort price-low --json
  korvane search rss --architecture needs-rosetta --json)";

constexpr std::string_view kInfoText = R"(Everything the store knows about one app, including what its
listing page does not show: real Mac ratings, in-app purchases with
what a subscription costs per year, and how the Mac build is
compiled.

USAGE: korvane info <track-id|bundle-id> [options]

OPTIONS:
  -p, --platform <mac|iphone|ipad>  Which build to describe
                                    (default: whichever the app is)
  -c, --country <code>              Two letter storefront (default: Korvane's)
      --json                        Machine readable output
  -h, --help                        This help

EXAMPLES:
  korvane info 1024640650 --json
  korvane info com.coteditor.CotEditor --country jp --json)";

// One text for four commands, so `helpText` returns it for "watchlist", "my-apps", "collections"
// and "saved-searches" alike.
constexpr std::string_view kListsText = R"(Your own lists, read from Korvane's database.

Read only: an agent can report what is there, but adding and
removing stays in the app, where you can see what changed.

USAGE:
  korvane watchlist [-n <limit>] --json
  korvane my-apps [-p mac|iphone|ipad] [--outdated] [-n <limit>] --json
  korvane collections [name] --json
  korvane saved-searches --json

NOTES:
  my-apps --outdated lists only the apps whose store version is
  newer than the one installed.

  collections with no name lists the collections and their sizes;
  with a name, it lists what is inside.

  saved-searches reports each search as the command that
  reproduces it, so a saved search can be run rather than retyped.

EXAMPLES:
  korvane watchlist --json
  korvane my-apps --outdated --json
  korvane collections "Writing" --json)";

// The number of tracked storefronts is spelled out here, unlike the list in the price help, so it
// has to be changed by hand along with `kTrackedStorefronts`.
constexpr std::string_view kReviewsText = R"(Customer reviews, with the developer's replies.

USAGE: korvane reviews <track-id> [options]

OPTIONS:
  -n, --limit <number>              How many to return (default: 25)
      --stars <1-5>                 Only this rating
  -p, --platform <mac|iphone|ipad>  Which build's reviews
                                    (default: whichever the app is)
  -c, --country <code>              Two letter storefront (default: Korvane's)
      --countries <cc,cc,…>         Read several storefronts, grouped
      --all-countries               The ten tracked storefronts
      --recent                      Newest first, each with the app
                                    version it was written for; no
                                    developer replies in this source
      --versions                    Best-effort versions on the
                                    default source
      --json                        Machine readable output

Apple pages these 20 at a time, so a large --limit costs several
requests. The JSON reports `fetched` alongside `count`: a small
count from a large fetched means --stars was strict, not that the
app is unreviewed.

EXAMPLES:
  korvane reviews 1091189122 --json
  korvane reviews 1091189122 --stars 1 --limit 10 --json
  korvane reviews 1091189122 --recent --limit 10 --json
  korvane reviews 1091189122 --stars 1 --all-countries --json)";

constexpr std::string_view kScreenshotsText = R"(Links to an app's screenshots, at the original size, as JPEG.

USAGE: korvane screenshots <track-id|bundle-id> [options]

OPTIONS:
  -p, --platform <mac|iphone|ipad>  Which device's screenshots
                                    (default: whichever the app is)
  -c, --country <code>              Two letter storefront (default: Korvane's)
      --json                        Machine readable output

Prints links, not files: the command line runs inside Korvane's
sandbox and cannot write to your folders. Text output is ready to
paste: one curl command per screenshot, each with its own filename.

When Apple's search API lists no Mac screenshots, which is often
the case and always for apps sold on Mac and iPhone under one ID,
they are read from the App Store web page instead. That page is
not a documented API and can change.

EXAMPLES:
  korvane screenshots 1091189122
  korvane screenshots 310633997 --platform ipad --json)";

// Ends at the colon of the genre option; `chartsText` puts the category names under it, then the
// tail. The text serves "charts", "rank-history" and "versions".
constexpr std::string_view kChartsTextHead = R"(Top charts, where an app has ranked, and its release history.

USAGE:
  korvane charts [--chart top-free|top-paid|top-grossing]
                 [--genre <category>] [filters] --json
  korvane rank-history <track-id> [-p <platform>] --json
  korvane versions <track-id> [-n <limit>] --json

CHARTS OPTIONS:
      --chart <name>                top-free (default), top-paid,
                                    top-grossing
      --genre <category>            A category chart, by name or ID:)";

// The leading line feed ends the last line of category names, since the wrapped list carries none
// of its own.
constexpr std::string_view kChartsTextTail = R"(
  -p, --platform <mac|iphone|ipad>  (default: mac)
  -n, --limit <number>              1 to 200 (default: 25)
      --hide-owned                  Leave out apps in My Apps
      Every search filter works too, over the whole chart.

NOTES:
  There is no Mac top grossing chart: Apple's Mac grossing feed
  returns the iPhone chart, so Korvane refuses it rather than mislabel
  iPhone apps. Top grossing works for iPhone and iPad.

  Apple publishes a chart's current order and nothing else.
  Movement (up, down, new) comes from Korvane's own daily record of
  the store-wide top free and top paid charts, top 50 only, and is
  absent for category charts or before a second day is recorded.

  rank-history reads that same record, plus category ranks noted
  whenever the app's page was opened in Korvane.

  versions lists up to 25 releases, Apple's limit, with a
  maintenance verdict and the usual gap between releases.

EXAMPLES:
  korvane charts --chart top-paid --limit 10 --json
  korvane charts --genre "Developer Tools" --purchases no-subscription --json
  korvane charts --chart top-grossing --genre Productivity -p iphone --json
  korvane rank-history 1024640650 --json
  korvane versions 904280696 --limit 10 --json)";

constexpr std::string_view kPurchaseHistoryText = R"(In-app purchase and subscription prices, as Korvane recorded them.

Watched apps only. Apple publishes these prices only on the App
Store website, and Korvane reads them for the watchlist on each
price check, so history starts at an app's first check after it
was added. A price is recorded again only when it changes.

USAGE: korvane purchase-history <track-id> [-c <country>] --json

NOTES:
  Each purchase reports its latest price, the price before the
  last change (previousPrice) with changePercent, and every
  recorded price. changes: 0 means the price has held since it
  was first seen. Free trials are not tracked, only the regular
  price.

  watchlist --json shows, per app, how many purchases are tracked
  and how many have changed (purchasesTracked, purchasesChanged).

EXAMPLES:
  korvane purchase-history 1091189122 --json
  korvane watchlist --json)";

// Ends with a space so that the first storefront code follows on the same line. The codes come
// from the feed's own list, but the word "ten" before them is fixed text.
constexpr std::string_view kPriceDataTextHead = R"(Prices, from Korvane's own daily record.

Apple publishes only what an app costs today, so this history
exists because Korvane's collector writes it down every day across
ten storefronts: )";

// Starts with the full stop that closes the sentence after the last storefront code.
constexpr std::string_view kPriceDataTextTail = R"(.

USAGE:
  korvane price-history <track-id> [-c <country>] --json
  korvane deals [-c <country>] [-p mac|iphone] [--min-drop <percent>]
                [-n <limit>] --json
  korvane compare <track-id> <track-id> … [-c <country>] --json
  korvane storefronts <track-id> --json

NOTES:
  price-history and deals read published data, so they answer even
  when Apple is rate limiting. They read it from the address in the
  KORVANE_PRICE_DATA_URL environment variable: without one they say
  that no price-data address is set and exit 3. The feed carries
  apps whose price has moved, not the whole store, and history
  starts when the collector first saw an app.

  compare is the one worth reaching for: it reports what a year
  costs, converted from whatever period each subscription bills on.

EXAMPLES:
  korvane price-history 1024640650 --json
  korvane deals --min-drop 50 --limit 10 --json
  korvane compare 1091189122 1225570693 --json
  korvane storefronts 1091189122 --json)";

// The summaries of the general help start in this column.
constexpr std::size_t kSummaryColumn = 32;

// Builds the command list of the general help in the order of `commandTable`, so a new entry there
// shows up without a change here. The result starts with a line feed and ends without one, as the
// head and tail expect.
std::string commandLines()
{
    std::string lines;
    for (const CLICommand& command : commandTable()) {
        std::string usage = "  " + std::string(command.name);
        if (!command.arguments.empty()) {
            usage += " " + std::string(command.arguments);
        }
        // Counts graphemes, not bytes, so that a character of several bytes such as "…" in the
        // arguments does not shift the summary.
        const std::size_t width = graphemeCount(usage);
        // A usage of 10 characters gets 22 spaces, so its summary starts after 32. One of 32 or
        // more gets a single space and pushes its own summary to the right, which also keeps the
        // unsigned subtraction from wrapping.
        usage.append(width < kSummaryColumn ? kSummaryColumn - width : 1, ' ');
        lines += "\n" + usage + std::string(command.summary);
    }
    return lines;
}

// The category list of the charts help sits under its option's description column.
constexpr std::string_view kChartsListIndent = "\n                                    ";

// Places the genre names between head and tail, in the order `AppGenre::all` gives them.
std::string chartsText()
{
    std::vector<std::string> names;
    for (const auto& genre : AppGenre::all()) {
        names.push_back(genre.name);
    }
    std::string text(kChartsTextHead);
    // `joined` puts the indent only between lines, so the first line needs its own.
    text += kChartsListIndent;
    // The names become one comma-separated text, which is wrapped and then indented. The 38
    // characters are for the names alone, with the indent in addition. Wrapping breaks at any
    // space, so a name of two words such as "Developer Tools" can be split over two lines, while a
    // comma stays with the word before it.
    text += joined(wrap(joined(names, ", "), 38), kChartsListIndent);
    text += kChartsTextTail;
    return text;
}

std::string priceDataText()
{
    // Copied into strings because `joined` takes a vector of them.
    std::vector<std::string> codes(CLIPriceFeed::kTrackedStorefronts.begin(), CLIPriceFeed::kTrackedStorefronts.end());
    return std::string(kPriceDataTextHead) + joined(codes, ", ") + std::string(kPriceDataTextTail);
}

// Compares whole words exactly, so a different case or a mere prefix does not match.
bool isOneOf(std::string_view word, std::initializer_list<std::string_view> words)
{
    for (const auto candidate : words) {
        if (word == candidate) {
            return true;
        }
    }
    return false;
}

// The platform's newline set: LF, VT, FF, CR, NEL, LS and PS.
std::vector<std::string_view> inputLines(std::string_view text)
{
    // The lines are views into `text` and hold no copy, so the text must outlive them. There is
    // one more line than there are separators: an empty text gives one empty line.
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t separator = 0;
        const auto byte = static_cast<unsigned char>(text[i]);
        // Each of these bytes separates by itself, so "a\r\nb" gives "a", an empty line and "b".
        // `wrap` is not affected, because `wrapLine` adds nothing for an empty line.
        if (byte == '\n' || byte == '\v' || byte == '\f' || byte == '\r') {
            // The longer separators are compared as their UTF-8 bytes. Near the end of the text
            // `compare` sees only the bytes that are left, so a cut sequence does not match and
            // nothing is read past the end. In valid UTF-8 these lead bytes never occur inside
            // another character, which makes moving on byte by byte sound.
            separator = 1;
        } else if (text.compare(i, 2, "\xC2\x85") == 0) {
            separator = 2;
        } else if (text.compare(i, 3, "\xE2\x80\xA8") == 0 || text.compare(i, 3, "\xE2\x80\xA9") == 0) {
            separator = 3;
        }
        if (separator == 0) {
            ++i;
            continue;
        }
        // The line leaves out its separator, and the next one starts right behind it.
        lines.push_back(text.substr(start, i - start));
        i += separator;
        start = i;
    }
    // What follows the last separator is a line too; it is empty when the text ends with one.
    lines.push_back(text.substr(start));
    return lines;
}

// Fills lines greedily and appends them to `out`, leaving what is already there. With a width of
// 6, "aa bbb cc" gives "aa bbb", since 2 + 1 + 3 just fits, and then "cc".
void wrapLine(std::string_view line, std::size_t width, std::vector<std::string>& out)
{
    std::string current;
    std::size_t currentLength = 0;
    std::size_t start = 0;
    while (start <= line.size()) {
        // Without a further space `find` returns `npos`, which is cut down to the line's size. The
        // step past it then sets `start` to size + 1 and ends the loop.
        const auto end = std::min(line.find(' ', start), line.size());
        const std::string_view word = line.substr(start, end - start);
        start = end + 1;
        // Leading, trailing and repeated spaces produce empty words; skipping them leaves exactly
        // one space between words. Only the space character splits, so a tab stays inside its
        // word.
        if (word.empty()) {
            continue;
        }
        const std::size_t wordLength = graphemeCount(word);
        // The first word of a line is taken without a look at the width, so a word longer than the
        // width stands whole on a line of its own instead of being broken.
        if (current.empty()) {
            current = word;
            currentLength = wordLength;
        } else if (currentLength + 1 + wordLength <= width) {
            // The extra 1 in the test above and in the length below is this space.
            current += ' ';
            current += word;
            currentLength += 1 + wordLength;
        } else {
            // The moved string is given the next word at once, before anything reads it again.
            out.push_back(std::move(current));
            current = word;
            currentLength = wordLength;
        }
    }
    // Writes the last, unfinished line. A line that is empty or has only spaces adds nothing, so
    // blank lines between paragraphs do not survive wrapping.
    if (!current.empty()) {
        out.push_back(std::move(current));
    }
}

} // namespace

// Passes the build's own constants to the overload below.
std::string versionLine()
{
    return versionLine(kAppVersion, kAppBuild);
}

// A missing value gets a placeholder: with neither one the line is "korvane unknown (build ?)". A
// value that is present but empty is printed as it is.
std::string versionLine(std::optional<std::string_view> shortVersion, std::optional<std::string_view> build)
{
    return "korvane " + std::string(shortVersion.value_or("unknown")) + " (build " + std::string(build.value_or("?")) +
           ")";
}

// Tries the topics one after another and falls through to the general help, so an unknown word is
// answered in the same way as no topic and never fails. Related commands share a text. A topic
// added here needs its exact command word.
std::string helpText(std::optional<std::string_view> topic)
{
    // No topic is the empty word, so a missing one matches none of the tests below.
    const std::string_view word = topic.value_or("");
    if (word == "search") {
        return std::string(kSearchText);
    }
    if (word == "info") {
        return std::string(kInfoText);
    }
    if (isOneOf(word, {"watchlist", "my-apps", "collections", "saved-searches"})) {
        return std::string(kListsText);
    }
    if (word == "reviews") {
        return std::string(kReviewsText);
    }
    if (word == "screenshots") {
        return std::string(kScreenshotsText);
    }
    if (isOneOf(word, {"charts", "rank-history", "versions"})) {
        return chartsText();
    }
    if (word == "purchase-history") {
        return std::string(kPurchaseHistoryText);
    }
    if (isOneOf(word, {"price-history", "deals", "compare", "storefronts"})) {
        return priceDataText();
    }
    // The two line feeds after the version leave a blank line before the general text.
    return versionLine() + "\n\n" + std::string(kGeneralTextHead) + commandLines() + "\n" +
           std::string(kGeneralTextTail);
}

// Adds the final line feed that the help texts lack and sends everything in a single write, which
// also ignores any field width set on the stream.
void usage(std::ostream& out, std::optional<std::string_view> topic)
{
    const std::string text = helpText(topic) + "\n";
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// Breaks each input line separately, so words never flow from one line of the text into the next.
// An empty text gives no lines at all.
std::vector<std::string> wrap(std::string_view text, int width)
{
    std::vector<std::string> lines;
    // A negative width becomes 0; a direct cast would turn it into a huge limit and wrap nothing.
    // With 0 no second word fits, so each word gets its own line.
    const auto limit = static_cast<std::size_t>(std::max(width, 0));
    for (const auto line : inputLines(text)) {
        wrapLine(line, limit, lines);
    }
    return lines;
}

} // namespace korvane::CLICommands
