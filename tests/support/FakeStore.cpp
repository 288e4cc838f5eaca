/*
 * Runs a real HTTP or HTTPS server on a loopback port and answers from tables that the test fills
 * in. One pre-routing handler takes each request: it is copied into a RecordedRequest, logged,
 * shown to the optional hook, matched to a FakeReply and written out by respond(). The tables, the
 * log and the stopping flag are shared by the test's thread and the server's workers under one
 * mutex, which is released while the hook and the responders run. The destructor cuts delays
 * short, stops the server and joins its thread.
 */
#include "support/FakeStore.h"

#include "support/Fixtures.h"
#include "support/Gzipped.h"

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <httplib.h>
#include <map>
#include <mutex>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <stdexcept>
#include <thread>

namespace korvane::test {
namespace {

struct Route
{
    std::vector<FakeReply> replies;
    std::size_t served = 0;

    // Changes `served`, so the caller must hold Impl::mutex.
    FakeReply next()
    {
        // The list must not be empty, or size() - 1 would wrap around; answerInTurn() rejects
        // that. With two replies, the third call finds `served` at 2 and gets index 1 again.
        const auto index = std::min(served, replies.size() - 1);
        ++served;
        return replies[index];
    }
};

bool sameIgnoringCase(std::string_view a, std::string_view b)
{
    // The unsigned parameters keep bytes above 127 from reaching tolower() as negative values,
    // which is undefined.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Malformed or cut-off escapes are copied unchanged: "a%2Cb" becomes "a,b", while "%G1" and a
// final "%2" stay as they are.
std::string percentDecoded(std::string_view text)
{
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            result += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            result += text[i];
        }
    }
    return result;
}

// Splits before decoding, so an escaped "&" or "=" inside a value does not divide it. "a=1&b"
// gives ("a", "1") and ("b", "").
HeaderList queryItems(std::string_view query)
{
    HeaderList items;
    while (!query.empty()) {
        const auto end = std::min(query.find('&'), query.size());
        const auto item = query.substr(0, end);
        const auto equals = item.find('=');
        if (equals == std::string_view::npos) {
            items.emplace_back(percentDecoded(item), "");
        } else {
            items.emplace_back(percentDecoded(item.substr(0, equals)), percentDecoded(item.substr(equals + 1)));
        }
        // After the last item, end + 1 lies beyond the view, and remove_prefix() must not be given
        // more than its size.
        query.remove_prefix(std::min(end + 1, query.size()));
    }
    return items;
}

RecordedRequest record(const httplib::Request& request)
{
    RecordedRequest recorded;
    recorded.method = request.method;
    // The raw target still has its percent-encoding and query; the path is only the fallback.
    const std::string& target = request.target.empty() ? request.path : request.target;
    const auto question = target.find('?');
    recorded.path = target.substr(0, question);
    if (question != std::string::npos) {
        recorded.query = target.substr(question + 1);
    }
    recorded.queryItems = queryItems(recorded.query);
    for (const auto& [name, value] : request.headers) {
        // httplib adds these itself; they are not what the client sent.
        if (name != "REMOTE_ADDR" && name != "REMOTE_PORT" && name != "LOCAL_ADDR" && name != "LOCAL_PORT") {
            recorded.headers.emplace_back(name, value);
        }
    }
    recorded.clientPort = request.remote_port;
    return recorded;
}

void respond(const FakeReply& reply, httplib::Response& response)
{
    response.status = reply.status;
    for (const auto& [name, value] : reply.headers) {
        response.set_header(name, value);
    }
    // Shared with the content providers below, because httplib calls them after this function has
    // returned.
    auto body = std::make_shared<std::string>(reply.gzip ? gzipped(reply.body) : reply.body);
    if (reply.gzip) {
        response.set_header("Content-Encoding", "gzip");
    }
    if (reply.dropConnection) {
        // A body of 10 bytes announces 10 and sends 5 before the provider fails. An empty body
        // announces 1, so that it ends short as well.
        const std::size_t announced = std::max<std::size_t>(body->size(), 1);
        response.set_content_provider(announced, reply.contentType,
                                      [body](std::size_t, std::size_t, httplib::DataSink& sink) {
                                          sink.write(body->data(), body->size() / 2);
                                          return false;
                                      });
    } else if (reply.trickle > std::chrono::milliseconds::zero()) {
        response.set_content_provider(
            body->size(), reply.contentType,
            [body, pause = reply.trickle](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                std::this_thread::sleep_for(pause);
                // Sends one byte per call; httplib calls again with the next offset until the
                // announced size is reached. 100 bytes with a pause of 20 ms take about two
                // seconds.
                return sink.write(body->data() + offset, 1);
            });
    } else if (body->empty()) {
        response.set_content("", reply.contentType);
    } else {
        // A provider with a known length keeps httplib from compressing the body on its own.
        response.set_content_provider(body->size(), reply.contentType,
                                      [body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                          return sink.write(body->data() + offset, length);
                                      });
    }
}

struct PkeyDeleter
{
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};

struct X509Deleter
{
    void operator()(X509* cert) const { X509_free(cert); }
};

/// A server whose certificate for "localhost" is signed by its own key, valid for an hour.
std::unique_ptr<httplib::Server> selfSignedServer()
{
    // Both objects are held by unique_ptr so that they are freed on the throwing paths too.
    std::unique_ptr<EVP_PKEY, PkeyDeleter> key(EVP_EC_gen("P-256"));
    std::unique_ptr<X509, X509Deleter> cert(X509_new());
    if (!key || !cert) {
        throw std::runtime_error("cannot create a test certificate");
    }
    // X.509 versions are counted from 0, so 2 means version 3.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), 0);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1,
                               0);
    // An issuer equal to the subject is what makes the certificate self-signed. Signing comes last
    // because the signature covers all the fields set before it.
    X509_set_issuer_name(cert.get(), name);
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0) {
        throw std::runtime_error("cannot sign a test certificate");
    }
    // The server context takes its own references.
    return std::make_unique<httplib::SSLServer>(cert.get(), key.get());
}

} // namespace

// The mutex guards the members declared after it. Those above it are set up by the constructor and
// are not changed by requests.
struct FakeStore::Impl
{
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int port = 0;
    bool tls = false;

    mutable std::mutex mutex;
    std::condition_variable stopped;
    bool stopping = false;
    std::map<std::string, Route> exact;
    std::map<std::string, Route> prefixes;
    std::map<std::string, std::function<FakeReply(const RecordedRequest&)>> responders;
    std::vector<RecordedRequest> requests;
    std::function<void(const RecordedRequest&)> onRequest;

    // Tries the responder, then the exact path, then the longest matching prefix. No match gives
    // nullopt, which handle() turns into a 404.
    std::optional<FakeReply> replyFor(const RecordedRequest& request)
    {
        std::function<FakeReply(const RecordedRequest&)> responder;
        {
            std::lock_guard lock(mutex);
            if (auto found = responders.find(request.path); found != responders.end()) {
                responder = found->second;
            }
        }
        // Called without the lock, so a responder may use the store itself, for example requests()
        // or answer().
        if (responder) {
            return responder(request);
        }
        const std::string& path = request.path;
        std::lock_guard lock(mutex);
        if (auto found = exact.find(path); found != exact.end()) {
            return found->second.next();
        }
        Route* best = nullptr;
        std::size_t bestLength = 0;
        for (auto& [prefix, route] : prefixes) {
            // For "/a/b/c", the prefix "/a/b" wins over "/a". The null check lets a prefix of
            // length 0 match too, since its size is never greater than bestLength.
            if (path.starts_with(prefix) && (best == nullptr || prefix.size() > bestLength)) {
                best = &route;
                bestLength = prefix.size();
            }
        }
        return best ? std::optional(best->next()) : std::nullopt;
    }

    // Runs on the server's worker threads, so several calls can be active at once.
    void handle(const httplib::Request& request, httplib::Response& response)
    {
        const auto recorded = record(request);
        std::function<void(const RecordedRequest&)> hook;
        {
            std::lock_guard lock(mutex);
            // Logged before the hook and the answer, so a test that has received its reply also
            // finds the request here.
            requests.push_back(recorded);
            hook = onRequest;
        }
        // The hook runs unlocked and before replyFor(), so it can still change the answer to this
        // very request.
        if (hook) {
            hook(recorded);
        }
        const auto reply = replyFor(recorded);
        if (!reply) {
            response.status = 404;
            response.set_content("", "text/plain");
            return;
        }
        // Waits on the condition variable instead of sleeping, so that the destructor can end the
        // delay at once and other requests can take the mutex meanwhile. A delay of 10 seconds is
        // cut to the 3 seconds of maxDelay.
        if (reply->delay > std::chrono::milliseconds::zero()) {
            std::unique_lock lock(mutex);
            stopped.wait_for(lock, std::min(reply->delay, maxDelay), [this] { return stopping; });
        }
        respond(*reply, response);
    }
};

FakeReply FakeReply::json(std::string body)
{
    FakeReply reply;
    reply.body = std::move(body);
    return reply;
}

FakeReply FakeReply::html(std::string body)
{
    FakeReply reply;
    reply.body = std::move(body);
    reply.contentType = "text/html; charset=utf-8";
    return reply;
}

FakeReply FakeReply::file(const std::filesystem::path& path, std::string contentType)
{
    FakeReply reply;
    reply.body = readFile(path);
    reply.contentType = std::move(contentType);
    return reply;
}

// The content type stays application/json, whatever the body holds.
FakeReply FakeReply::withStatus(int status, std::string body)
{
    FakeReply reply;
    reply.status = status;
    reply.body = std::move(body);
    return reply;
}

FakeReply FakeReply::redirect(std::string location, int status)
{
    FakeReply reply;
    reply.status = status;
    reply.contentType = "text/plain";
    reply.headers.emplace_back("Location", std::move(location));
    return reply;
}

std::optional<std::string> RecordedRequest::header(std::string_view name) const
{
    for (const auto& [key, value] : headers) {
        if (sameIgnoringCase(key, name)) {
            return value;
        }
    }
    return std::nullopt;
}

FakeStore::FakeStore(Transport transport)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->tls = transport == Transport::selfSignedTls;
    m_impl->server = m_impl->tls ? selfSignedServer() : std::make_unique<httplib::Server>();
    auto& server = *m_impl->server;
    // Enough workers that idle kept-alive connections never starve new ones.
    server.new_task_queue = [] {
        return new httplib::ThreadPool(32);
    };
    // In seconds: an idle connection gives its worker back after this time.
    server.set_keep_alive_timeout(1);
    // Headers and body go out in separate writes; without this, delayed ACKs stall every reused connection.
    server.set_tcp_nodelay(true);
    // Handled tells httplib that the response is complete, so it looks for no route of its own.
    // The raw Impl pointer stays valid because the destructor stops the server before Impl is
    // freed.
    server.set_pre_routing_handler([impl = m_impl.get()](const httplib::Request& request, httplib::Response& response) {
        impl->handle(request, response);
        return httplib::Server::HandlerResponse::Handled;
    });
    // Bound before the thread starts, so a failure can throw while there is no thread to join, and
    // port() is right once the constructor returns.
    m_impl->port = server.bind_to_any_port("127.0.0.1");
    if (m_impl->port <= 0) {
        throw std::runtime_error("the fake store cannot bind a port on 127.0.0.1");
    }
    // The captured reference leads to the server that Impl owns, not to a local object, so it
    // stays valid after the constructor.
    m_impl->thread = std::thread([&server] { server.listen_after_bind(); });
    // stop() is ignored until the accept loop runs, so wait for it before anyone can stop it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server.is_running() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
}

FakeStore::~FakeStore()
{
    {
        // Set under the mutex, so a delayed handler cannot miss the wake-up between testing the
        // flag and starting to wait.
        std::lock_guard lock(m_impl->mutex);
        m_impl->stopping = true;
    }
    m_impl->stopped.notify_all();
    // Delays are released first because the listening thread waits for its workers before it ends,
    // and join() waits for that thread.
    m_impl->server->stop();
    if (m_impl->thread.joinable()) {
        m_impl->thread.join();
    }
}

int FakeStore::port() const
{
    return m_impl->port;
}

std::string FakeStore::baseUrl() const
{
    // With TLS the host is "localhost", the name in the certificate, so the name matches and only
    // the missing trust is left to object to.
    return (m_impl->tls ? "https://localhost:" : "http://127.0.0.1:") + std::to_string(m_impl->port);
}

std::string FakeStore::url(std::string_view target) const
{
    return baseUrl() + std::string(target);
}

void FakeStore::answer(const std::string& path, FakeReply reply)
{
    answerInTurn(path, {std::move(reply)});
}

void FakeStore::answerInTurn(const std::string& path, std::vector<FakeReply> replies)
{
    if (replies.empty()) {
        throw std::invalid_argument("answerInTurn needs at least one reply");
    }
    std::lock_guard lock(m_impl->mutex);
    // Replaces an earlier setting for this path and starts again at the first reply.
    m_impl->exact[path] = Route{std::move(replies), 0};
}

void FakeStore::answerPrefix(const std::string& prefix, FakeReply reply)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->prefixes[prefix] = Route{{std::move(reply)}, 0};
}

void FakeStore::answerWith(const std::string& path, std::function<FakeReply(const RecordedRequest&)> responder)
{
    std::lock_guard lock(m_impl->mutex);
    // An empty function gives the path back to the exact and prefix answers, as replyFor() skips
    // it.
    m_impl->responders[path] = std::move(responder);
}

void FakeStore::setOnRequest(std::function<void(const RecordedRequest&)> hook)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->onRequest = std::move(hook);
}

std::vector<RecordedRequest> FakeStore::requests() const
{
    // The result is a copy, so the caller can read it while more requests arrive.
    std::lock_guard lock(m_impl->mutex);
    return m_impl->requests;
}

std::size_t FakeStore::requestCount() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->requests.size();
}

std::vector<RecordedRequest> FakeStore::requestsFor(std::string_view path) const
{
    std::lock_guard lock(m_impl->mutex);
    std::vector<RecordedRequest> matching;
    std::copy_if(m_impl->requests.begin(), m_impl->requests.end(), std::back_inserter(matching),
                 [path](const RecordedRequest& request) { return request.path == path; });
    return matching;
}

void FakeStore::clearRequests()
{
    // Only the log is emptied; replies given in turn keep their position.
    std::lock_guard lock(m_impl->mutex);
    m_impl->requests.clear();
}

std::function<FakeReply(const RecordedRequest&)> lookupAnswer(std::function<std::string(std::int64_t id)> record)
{
    // The query "id=5,7&country=us" gives a resultCount of 2 with record(5) and record(7).
    // Repeated "id" items add to the same list.
    return [record = std::move(record)](const RecordedRequest& request) {
        std::string results;
        int count = 0;
        for (const auto& [name, value] : request.queryItems) {
            if (name != "id") {
                continue;
            }
            std::size_t start = 0;
            // For "5,7" start goes 0, 2, 4 and the loop ends past size 3. Each part must be a
            // number: std::stoll throws on an empty one, as in "5,,7".
            while (start <= value.size()) {
                const auto end = std::min(value.find(',', start), value.size());
                results += (count++ == 0 ? "" : ",") + record(std::stoll(value.substr(start, end - start)));
                start = end + 1;
            }
        }
        return FakeReply::json("{\"resultCount\":" + std::to_string(count) + ",\"results\":[" + results + "]}");
    };
}

void answerNothingMoreOf(FakeStore& store, std::int64_t trackId, const std::string& country)
{
    const std::string id = std::to_string(trackId);
    // The entry has an id but empty attributes, so the app counts as found without details. The
    // country must be the one the client asks for, since both paths are matched exactly.
    store.answer("/api/apps/v1/catalog/" + country + "/apps/" + id,
                 FakeReply::json(R"({"data":[{"id":")" + id + R"(","type":"apps","attributes":{}}]})"));
    store.answer("/" + country + "/app/id" + id,
                 FakeReply::html(R"(<html><body><script type="application/json" id="serialized-server-data">)"
                                 R"({"data":[]}</script></body></html>)"));
}

// This lies below the details path, but answerNothingMoreOf() does not cover it: that sets exact
// paths only, so reviews need an answer of their own.
std::string catalogReviewsPath(const std::string& country, std::int64_t trackId)
{
    return "/api/apps/v1/catalog/" + country + "/apps/" + std::to_string(trackId) + "/reviews";
}

} // namespace korvane::test
