#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvane::test {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

/// What the fake store answers to one request.
struct FakeReply
{
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    HeaderList headers;
    /// Waited before answering; capped at FakeStore::maxDelay so a test can never hang on it.
    std::chrono::milliseconds delay{0};
    /// Announces the whole body, sends half of it and closes the connection.
    bool dropConnection = false;
    /// When set, the body goes out one byte at a time with this pause before each byte: a server that
    /// is never idle for long yet never finishes.
    std::chrono::milliseconds trickle{0};
    /// Sends the body gzip-compressed with "Content-Encoding: gzip".
    bool gzip = false;

    static FakeReply json(std::string body);
    static FakeReply html(std::string body);
    /// The bytes of a file, e.g. a real recorded reply.
    static FakeReply file(const std::filesystem::path& path, std::string contentType = "application/json");
    static FakeReply withStatus(int status, std::string body = {});
    static FakeReply redirect(std::string location, int status = 302);
};

/// One request as the fake store received it.
struct RecordedRequest
{
    std::string method;
    /// The path as sent, percent-encoding kept.
    std::string path;
    /// The query as sent, without "?".
    std::string query;
    /// The query split at "&" and the first "=", %XX decoded ("+" stays "+"), in the order sent.
    HeaderList queryItems;
    HeaderList headers;
    /// The client's port: equal ports mean one reused connection.
    int clientPort = 0;

    std::string target() const { return query.empty() ? path : path + "?" + query; }

    /// The first header of that name, compared without letter case.
    std::optional<std::string> header(std::string_view name) const;
};

/// The query value of a request's key, or "".
inline std::string queryValue(const RecordedRequest& request, const std::string& key)
{
    for (const auto& [name, value] : request.queryItems) {
        if (name == key) {
            return value;
        }
    }
    return {};
}

/// An HTTP server on 127.0.0.1 with a free port, running while the object lives. It answers
/// configured paths and records every request in the order received. Thread-safe. Paths not
/// configured answer 404 with an empty body.
class FakeStore
{
public:
    static constexpr std::chrono::milliseconds maxDelay{3000};

    /// selfSignedTls serves https with a certificate no one trusts, to show that clients check it.
    enum class Transport
    {
        plainHttp,
        selfSignedTls,
    };

    explicit FakeStore(Transport transport = Transport::plainHttp);
    ~FakeStore();
    FakeStore(const FakeStore&) = delete;
    FakeStore& operator=(const FakeStore&) = delete;

    int port() const;
    /// "http://127.0.0.1:<port>", the value for the host overrides ("https://localhost:<port>" with TLS).
    std::string baseUrl() const;
    /// baseUrl() followed by a path and query.
    std::string url(std::string_view target) const;

    /// Answers requests for exactly this path (query ignored).
    void answer(const std::string& path, FakeReply reply);
    /// Answers one request after another with the replies in turn; the last one repeats.
    void answerInTurn(const std::string& path, std::vector<FakeReply> replies);
    /// Answers every path that starts with the prefix; an exact path and then the longest prefix win.
    void answerPrefix(const std::string& prefix, FakeReply reply);

    /// Answers requests for exactly this path with what the responder makes of each request (e.g. by
    /// its query); it runs on the server's thread and wins over the other answers.
    void answerWith(const std::string& path, std::function<FakeReply(const RecordedRequest&)> responder);

    /// Runs on the server's thread for each request once it is recorded, before the answer.
    void setOnRequest(std::function<void(const RecordedRequest&)> hook);

    std::vector<RecordedRequest> requests() const;
    std::size_t requestCount() const;
    /// The requests whose path is exactly this one.
    std::vector<RecordedRequest> requestsFor(std::string_view path) const;
    void clearRequests();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

/// An answer of the lookup path for any ids: one result each, in the order asked, made by `record`
/// from the id (a JSON object text).
std::function<FakeReply(const RecordedRequest&)> lookupAnswer(std::function<std::string(std::int64_t id)> record);

/// Answers the catalog's details and the product page of one app of a storefront as knowing nothing
/// more of it than its lookup: no chart position, versions, reviews or purchases, and a page with no
/// Mac screenshots, promotional text or bundles. The app's page then shows what it shows of such an
/// app, not the failures of requests left unanswered.
void answerNothingMoreOf(FakeStore& store, std::int64_t trackId, const std::string& country = "us");

/// The path of the catalog's reviews of an app in a storefront.
std::string catalogReviewsPath(const std::string& country, std::int64_t trackId);

} // namespace korvane::test
