#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <arpa/inet.h>
#include <cerrno>
#include <filesystem>
#include <map>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <thread>
#include <vector>

#include "game/gzip_cache.h"
#include "game/http.h"
#include "game/local_web_server.h"
#include "io/file_utils.h"
#include "support/http_client.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using orva::game::LocalWebServer;
using orva::test::connectTo;
using orva::test::getRequest;
using orva::test::gunzip;
using orva::test::loopback;
using orva::test::readResponse;
using orva::test::readToEnd;
using orva::test::Response;
using orva::test::sendText;
using orva::test::SlowReader;
using orva::test::waitFor;

// Every socket here is on 127.0.0.1. Other test processes may run at the same time and use ports
// of their own, 8080-8099 included, so each test either lets the system suggest a free port or
// occupies the ports its case needs itself.

namespace {

// Sends the raw bytes on a new connection and reads one answer. A request the server would wait
// on for more is half-closed, so that it sees the end at once.
Response roundTrip(int port, const std::string& request) {
    const int fd = connectTo(port);
    EXPECT_GE(fd, 0) << "nothing listens on port " << port;
    if (fd < 0)
        return {};
    sendText(fd, request);
    if (request.find("\r\n\r\n") == std::string::npos)
        shutdown(fd, SHUT_WR);
    Response response = readResponse(fd, request.rfind("HEAD", 0) == 0);
    close(fd);
    return response;
}

int portOf(const std::string& url) {
    const std::string prefix = "http://127.0.0.1:";
    if (url.rfind(prefix, 0) != 0 || url.back() != '/')
        return -1;
    return std::atoi(url.c_str() + prefix.size());
}

// Listening sockets that keep ports busy for the duration of a test.
class PortHolder {
public:
    ~PortHolder() { releaseAll(); }
    bool hold(int port) {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        const sockaddr_in address = loopback(port);
        if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(fd, 1) != 0) {
            close(fd);
            return false;
        }
        fds_.push_back(fd);
        return true;
    }
    void releaseAll() { keepFirst(0); }
    // Releases all but the first `count` ports held, which stay busy without a moment's gap.
    void keepFirst(size_t count) {
        for (size_t i = count; i < fds_.size(); ++i)
            close(fds_[i]);
        fds_.resize(std::min(count, fds_.size()));
    }

private:
    std::vector<int> fds_;
};

// A port that was free a moment ago, chosen by the system (so away from 8080-8099).
int suggestedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    int port = -1;
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(fd);
    return port;
}

bool portIsFree(int port) {
    PortHolder probe;
    return probe.hold(port);
}

size_t openDescriptorCount() {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

std::string binaryBytes(size_t size) {
    std::string bytes(size, '\0');
    uint32_t state = 12345;
    for (char& c : bytes) {
        state = state * 1664525u + 1013904223u;
        c = char(state >> 24);
    }
    return bytes;
}

// A small web build: the page, a manifest, a scene with zero bytes in it, a sub-folder with and
// one without an index page, a file whose name needs percent-encoding, and a secret beside (not
// inside) the served folder.
class LocalWebServerTest : public orva::test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        site = path("site");
        fs::create_directories(site + "/lib");
        fs::create_directories(site + "/empty");
        put(site + "/index.html", "<html>home</html>");
        put(site + "/game.json", "{\"title\":\"Game\"}");
        put(site + "/scene.glb", binaryBytes(3000));
        put(site + "/lib/index.html", "lib page");
        put(site + "/a b.txt", "spaced");
        put(site + "/big.bin", binaryBytes(3 * 1048576 + 17)); // more than one 1 MiB send
        put(path("secret"), "top secret");
    }
    void put(const std::string& file, const std::string& bytes) {
        ASSERT_TRUE(orva::io::writeFileAtomic(file, bytes.data(), bytes.size()));
    }
    // Starts on a port the system suggests; the test fails when none of its twenty can be had.
    int startServer(LocalWebServer& server, const std::string& root) {
        std::string error;
        EXPECT_TRUE(server.start(root, false, suggestedPort(), &error)) << error;
        return portOf(server.localUrl());
    }

    std::string site;
};

} // namespace

TEST_F(LocalWebServerTest, AnswersEachKindOfRequest) {
    const std::string home = "<html>home</html>", json = "{\"title\":\"Game\"}";
    const std::string html = "text/html; charset=utf-8", plain = "text/plain; charset=utf-8";
    // A header the HTTP library has no room for (its limit is 32 KiB), without a blank line.
    std::string oversized = "GET / HTTP/1.1\r\nX-Filler: ";
    oversized += std::string(40000, 'a');

    struct Case {
        const char* why;
        std::string request;
        int status;              // 0: no answer at all
        std::string contentType; // checked when not empty
        std::string body;        // the expected body; "*": any (the HTTP library's own page)
        size_t contentLength;    // the Content-Length header; kAny: any
    };
    constexpr size_t kAny = SIZE_MAX;
    const std::vector<Case> cases = {
        {"root serves index.html", "GET / HTTP/1.1\r\nHost: x\r\n\r\n", 200, html, home, home.size()},
        {"folder with an index page", "GET /lib/ HTTP/1.1\r\n\r\n", 200, html, "lib page", 8},
        {"folder without an index page", "GET /empty/ HTTP/1.1\r\n\r\n", 404, plain, "Not Found", 9},
        {"a folder named without its slash", "GET /lib HTTP/1.1\r\n\r\n", 404, plain, "Not Found", 9},
        {"missing file", "GET /missing.js HTTP/1.1\r\n\r\n", 404, plain, "Not Found", 9},
        {"parent step", "GET /../secret HTTP/1.1\r\n\r\n", 403, plain, "Forbidden", 9},
        {"encoded parent step", "GET /%2e%2e/secret HTTP/1.1\r\n\r\n", 403, plain, "Forbidden", 9},
        {"encoded slashes", "GET /lib/..%2F..%2fsecret HTTP/1.1\r\n\r\n", 403, plain, "Forbidden", 9},
        {"backslash", "GET /lib\\..\\..\\secret HTTP/1.1\r\n\r\n", 403, plain, "Forbidden", 9},
        {"encoded backslash", "GET /%5Csecret HTTP/1.1\r\n\r\n", 403, plain, "Forbidden", 9},
        {"absolute path after the slash", "GET //etc/hostname HTTP/1.1\r\n\r\n", 403, plain, "Forbidden", 9},
        {"target without a slash", "GET index.html HTTP/1.1\r\n\r\n", 403, plain, "Forbidden", 9},
        {"parent step that stays inside", "GET /lib/../game.json HTTP/1.1\r\n\r\n", 200, "application/json", json,
         json.size()},
        {"query string ignored", "GET /game.json?v=123 HTTP/1.1\r\n\r\n", 200, "application/json", json, json.size()},
        {"fragment ignored", "GET /game.json#top HTTP/1.1\r\n\r\n", 200, "application/json", json, json.size()},
        {"percent-encoded blank", "GET /a%20b.txt HTTP/1.1\r\n\r\n", 200, plain, "spaced", 6},
        {"NUL byte names no file", "GET /index.html%00.png HTTP/1.1\r\n\r\n", 404, plain, "Not Found", 9},
        {"HEAD: headers only", "HEAD /scene.glb HTTP/1.1\r\n\r\n", 200, "model/gltf-binary", "", 3000},
        {"HEAD of a missing file", "HEAD /nothing HTTP/1.1\r\n\r\n", 404, plain, "", 9},
        {"HEAD of a forbidden path", "HEAD /../secret HTTP/1.1\r\n\r\n", 403, plain, "", 9},
        {"POST", "POST / HTTP/1.1\r\nContent-Length: 0\r\n\r\n", 405, plain, "Method Not Allowed", 18},
        {"methods are case-sensitive", "get / HTTP/1.1\r\n\r\n", 405, plain, "Method Not Allowed", 18},
        // Requests the HTTP library itself refuses, with a page of its own.
        {"request line with one blank", "GET /\r\n\r\n", 400, "", "*", kAny},
        {"oversized header without a blank line", oversized, 431, "", "*", kAny},
        {"a method alone", "HEAD\r\n\r\n", 0, "", "", 0},
        {"client gives up before the blank line", "GET / HTTP/1.1\r\nHost: x\r\n", 0, "", "", 0},
        {"nothing sent", "", 0, "", "", 0},
    };

    LocalWebServer server;
    // A client that half-closes in the middle of its header may be noticed only at the deadline.
    orva::game::ServerTimeouts timeouts;
    timeouts.requestSeconds = 1.0;
    server.setTimeouts(timeouts);
    const int port = startServer(server, site);
    ASSERT_GT(port, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Response r = roundTrip(port, c.request);
        if (c.status == 0) {
            EXPECT_FALSE(r.answered);
            continue;
        }
        EXPECT_EQ(r.status, c.status);
        if (c.body != "*") {
            EXPECT_EQ(r.body, c.body);
        }
        if (c.contentLength != kAny) {
            EXPECT_EQ(r.headers["Content-Length"], std::to_string(c.contentLength));
        }
        if (!c.contentType.empty()) { // our own answers
            EXPECT_EQ(r.headers["Content-Type"], c.contentType);
            EXPECT_EQ(r.headers["Cache-Control"], "no-cache");
        }
    }

    // A body larger than one send piece arrives whole.
    Response big = roundTrip(port, "GET /big.bin HTTP/1.1\r\n\r\n");
    EXPECT_EQ(big.status, 200);
    EXPECT_EQ(big.headers["Content-Type"], "application/octet-stream");
    EXPECT_TRUE(big.body == binaryBytes(3 * 1048576 + 17)) << "received " << big.body.size() << " bytes";
}

TEST_F(LocalWebServerTest, StartingAgainKeepsThePortAndServesTheNewRoot) {
    const std::string other = path("other");
    fs::create_directories(other);
    put(other + "/index.html", "second build");

    LocalWebServer server;
    const int port = startServer(server, site);
    ASSERT_GT(port, 0);
    EXPECT_TRUE(server.running());
    EXPECT_EQ(server.root(), site);
    EXPECT_EQ(roundTrip(port, "GET / HTTP/1.1\r\n\r\n").body, "<html>home</html>");

    std::string error;
    ASSERT_TRUE(server.start(other, false, 8080, &error)) << error;
    EXPECT_EQ(portOf(server.localUrl()), port);
    EXPECT_EQ(server.root(), other);
    EXPECT_EQ(roundTrip(port, "GET / HTTP/1.1\r\n\r\n").body, "second build");
    EXPECT_EQ(server.lanUrl(), ""); // loopback only
}

TEST_F(LocalWebServerTest, StopClosesThePortAndARestartCanTakeItBack) {
    int port = 0;
    {
        LocalWebServer server;
        server.stop(); // not running: nothing to do
        port = startServer(server, site);
        ASSERT_GT(port, 0);
        EXPECT_EQ(roundTrip(port, "GET /game.json HTTP/1.1\r\n\r\n").status, 200);

        server.stop();
        EXPECT_FALSE(server.running());
        EXPECT_EQ(server.localUrl(), "");
        EXPECT_EQ(connectTo(port), -1);
        server.stop();

        // The served connection lingers in TIME_WAIT on this port; the new socket may still bind it.
        std::string error;
        ASSERT_TRUE(server.start(site, false, port, &error)) << error;
        EXPECT_EQ(portOf(server.localUrl()), port);
        EXPECT_EQ(roundTrip(port, "GET /game.json HTTP/1.1\r\n\r\n").status, 200);
    }
    // The destructor stopped it.
    EXPECT_EQ(connectTo(port), -1);
}

TEST_F(LocalWebServerTest, BusyFirstPortMovesToTheNextOne) {
    // Occupy 8080 ourselves when we can. Another process may already hold it (it is busy then
    // too) or hold 8081, so 8081 itself is only expected when it was free just before the start.
    PortHolder holder;
    const bool held8080 = holder.hold(8080);
    const bool free8081 = held8080 && portIsFree(8081);

    LocalWebServer server;
    std::string error;
    ASSERT_TRUE(server.start(site, false, 8080, &error)) << error;
    const int port = portOf(server.localUrl());
    EXPECT_GE(port, held8080 ? 8081 : 8080);
    EXPECT_LE(port, 8099);
    if (free8081) {
        EXPECT_EQ(server.localUrl(), "http://127.0.0.1:8081/");
    }
    EXPECT_EQ(roundTrip(port, "GET / HTTP/1.1\r\n\r\n").status, 200);
}

TEST_F(LocalWebServerTest, FailsWhenAllTwentyPortsAreBusy) {
    // Twenty ports held by this test alone: away from 8080-8099, so that other test programs can
    // start their servers meanwhile, and below the range the system takes client ports from.
    PortHolder holder;
    int first = -1;
    for (int attempt = 0; attempt < 50 && first < 0; ++attempt) {
        const int candidate = 20000 + int((unsigned(getpid()) * 97u + unsigned(attempt) * 631u) % 12000u);
        bool all = true;
        for (int port = candidate; port < candidate + 20 && all; ++port)
            all = holder.hold(port);
        if (all)
            first = candidate;
        else
            holder.releaseAll();
    }
    ASSERT_GT(first, 0) << "could not find twenty free ports in a row";

    LocalWebServer server;
    std::string error;
    EXPECT_FALSE(server.start(site, false, first, &error));
    EXPECT_EQ(error, "No free port between " + std::to_string(first) + " and " + std::to_string(first + 19) + ".");
    EXPECT_FALSE(server.running());
    EXPECT_EQ(server.localUrl(), "");
    EXPECT_EQ(server.root(), site); // the root is taken even when starting fails

    // Ports freed after the first two: the same call now succeeds after them. The first two stay
    // held throughout, so no other process can take them in between.
    holder.keepFirst(2);
    ASSERT_TRUE(server.start(site, false, first, &error)) << error;
    EXPECT_GE(portOf(server.localUrl()), first + 2);
}

TEST_F(LocalWebServerTest, ThousandsOfRequestsLeakNoDescriptors) {
    const size_t before = openDescriptorCount();
    {
        LocalWebServer server;
        const int port = startServer(server, site);
        ASSERT_GT(port, 0);
        int requests = 0, answered = 0;
        for (int i = 0; i < 2000; ++i) {
            // Alternate a served file, a refusal and a client that resets the connection before it
            // says anything (the server gets an error instead of a request and must still close).
            const int kind = i % 3;
            if (kind == 2) {
                const int fd = connectTo(port);
                ASSERT_GE(fd, 0);
                const linger reset{1, 0};
                setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
                close(fd);
                continue;
            }
            ++requests;
            Response r = roundTrip(port, kind == 0 ? "GET /scene.glb HTTP/1.1\r\n\r\n" : "PUT / HTTP/1.1\r\n\r\n");
            answered += r.status == (kind == 0 ? 200 : 405) ? 1 : 0;
        }
        EXPECT_EQ(answered, requests);
    }
    EXPECT_EQ(openDescriptorCount(), before);
}

// A browser that goes away in the middle of a download (a reload, a closed tab) resets the
// connection while the file is being sent: the server must neither die of SIGPIPE nor stall.
TEST_F(LocalWebServerTest, ClientsResettingMidDownloadDoNotHurtTheServer) {
    LocalWebServer server;
    const int port = startServer(server, site);
    ASSERT_GT(port, 0);
    for (int i = 0; i < 20; ++i) {
        const int fd = connectTo(port);
        ASSERT_GE(fd, 0);
        int small = 4096;
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        ASSERT_TRUE(sendText(fd, getRequest("/big.bin")));
        char some[1024];
        ASSERT_GT(recv(fd, some, sizeof some, 0), 0);
        const linger reset{1, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        close(fd);
    }
    EXPECT_EQ(roundTrip(port, getRequest("/")).body, "<html>home</html>");
}

TEST_F(LocalWebServerTest, KeepsTheConnectionOpenForTheNextRequest) {
    LocalWebServer server;
    const int port = startServer(server, site);
    ASSERT_GT(port, 0);
    const int fd = connectTo(port);
    ASSERT_GE(fd, 0);
    // Three requests on one connection, the second a refusal: an error answer must not end it.
    const struct {
        std::string request;
        int status;
    } steps[] = {{getRequest("/game.json"), 200}, {getRequest("/../secret"), 403}, {getRequest("/"), 200}};
    for (const auto& step : steps) {
        ASSERT_TRUE(sendText(fd, step.request));
        Response r = readResponse(fd, false);
        EXPECT_EQ(r.status, step.status) << step.request;
        EXPECT_NE(r.headers["Connection"], "close") << step.request;
    }
    close(fd);
}

TEST_F(LocalWebServerTest, SendsGzipOnlyToBrowsersThatTakeIt) {
    // Text that compresses well, so the gzip answer is clearly the compressed one.
    std::string script;
    for (int i = 0; i < 2000; ++i)
        script += "export const value" + std::to_string(i) + " = " + std::to_string(i * 7) + ";\n";
    put(site + "/game.js", script);
    put(site + "/logo.png", std::string(5000, 'p')); // compressible bytes, but an image type

    LocalWebServer server;
    const int port = startServer(server, site);
    ASSERT_GT(port, 0);

    const struct {
        const char* why;
        std::string target, acceptEncoding;
        bool gzip;
    } cases[] = {
        {"browser takes gzip", "/game.js", "gzip, deflate, br", true},
        {"coding names ignore case", "/game.js", "GZip", true},
        {"any coding", "/game.js", "*", true},
        {"no Accept-Encoding header", "/game.js", "", false},
        {"gzip refused with q=0", "/game.js", "gzip;q=0, deflate", false},
        {"gzip refused although * is fine", "/game.js", "*;q=1, gzip;q=0.000", false},
        {"only other codings", "/game.js", "br, deflate", false},
        {"images are compressed already", "/logo.png", "gzip", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const std::string headers = c.acceptEncoding.empty() ? "" : "Accept-Encoding: " + c.acceptEncoding + "\r\n";
        Response r = roundTrip(port, getRequest(c.target, headers));
        ASSERT_EQ(r.status, 200);
        const std::string original = c.target == "/game.js" ? script : std::string(5000, 'p');
        if (c.gzip) {
            EXPECT_EQ(r.headers["Content-Encoding"], "gzip");
            EXPECT_LT(r.body.size(), original.size() / 3);
            EXPECT_EQ(gunzip(r.body), original);
        } else {
            EXPECT_EQ(r.headers.count("Content-Encoding"), 0u);
            EXPECT_TRUE(r.body == original) << "received " << r.body.size() << " bytes";
        }
        EXPECT_EQ(r.headers["Cache-Control"], "no-cache");
        if (c.target == "/game.js") {
            EXPECT_EQ(r.headers["Vary"], "Accept-Encoding");
        }
    }
    // Four gzip answers of one file, and none of the image: the file was compressed once.
    EXPECT_EQ(server.gzipCompressions(), 1u);

    // A rebuild writes a new version; the next answer is the new text, compressed again.
    put(site + "/game.js", script + "// rebuilt\n");
    Response rebuilt = roundTrip(port, getRequest("/game.js", "Accept-Encoding: gzip\r\n"));
    EXPECT_EQ(gunzip(rebuilt.body), script + "// rebuilt\n");
    EXPECT_EQ(server.gzipCompressions(), 2u);

    // HEAD of the gzip answer: its headers, with the compressed length.
    Response head = roundTrip(port, "HEAD /game.js HTTP/1.1\r\nAccept-Encoding: gzip\r\n\r\n");
    EXPECT_EQ(head.headers["Content-Encoding"], "gzip");
    EXPECT_EQ(head.headers["Content-Length"], std::to_string(rebuilt.body.size()));
    EXPECT_EQ(head.body, "");
}

// A large text without a gzip copy (served from a folder that is no web build) is compressed on a
// thread of the cache's own: until it is ready, browsers get the file as it is, at once, and the
// server's threads stay free for everybody else.
TEST_F(LocalWebServerTest, CompressesLargeFilesAwayFromTheRequests) {
    std::vector<std::string> texts;
    for (int f = 0; f < 4; ++f) {
        std::string text;
        for (int i = 0; text.size() < 3u * 1000 * 1000; ++i)
            text += "const v" + std::to_string(f) + "_" + std::to_string(i) + " = [" + std::to_string(i % 613) + "];\n";
        put(site + "/big" + std::to_string(f) + ".js", text);
        texts.push_back(std::move(text));
    }
    LocalWebServer server;
    const int port = startServer(server, site);
    ASSERT_GT(port, 0);

    // Four first requests at once: as many as the server has threads.
    std::vector<int> asking;
    for (int f = 0; f < 4; ++f) {
        const int fd = connectTo(port);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(sendText(fd, getRequest("/big" + std::to_string(f) + ".js", "Accept-Encoding: gzip\r\n")));
        asking.push_back(fd);
    }
    const auto before = std::chrono::steady_clock::now();
    Response page = roundTrip(port, getRequest("/index.html"));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
    EXPECT_EQ(page.status, 200);
    EXPECT_LT(seconds, 0.5) << "index.html took " << seconds << " s";
    for (int f = 0; f < 4; ++f) {
        Response first = readResponse(asking[size_t(f)], false);
        close(asking[size_t(f)]);
        EXPECT_EQ(first.status, 200);
        EXPECT_EQ(first.headers.count("Content-Encoding"), 0u) << "big" << f << ".js was compressed on the request";
        EXPECT_TRUE(first.body == texts[size_t(f)]) << "received " << first.body.size() << " bytes";
    }

    ASSERT_TRUE(waitFor([&] { return server.gzipCompressions() == 4; }, 30.0))
        << server.gzipCompressions() << " of 4 compressed";
    for (int f = 0; f < 4; ++f) {
        Response later = roundTrip(port, getRequest("/big" + std::to_string(f) + ".js", "Accept-Encoding: gzip\r\n"));
        EXPECT_EQ(later.headers["Content-Encoding"], "gzip");
        EXPECT_TRUE(gunzip(later.body) == texts[size_t(f)]) << "big" << f << ".js";
    }
    EXPECT_EQ(server.gzipCompressions(), 4u) << "each compressed once";
}

TEST_F(LocalWebServerTest, AnswersNotModifiedWhileTheFileIsUnchanged) {
    // Long enough to get smaller in gzip, so that both representations exist.
    put(site + "/game.json", "{\"title\":\"" + std::string(500, 'G') + "\"}");
    LocalWebServer server;
    const int port = startServer(server, site);
    ASSERT_GT(port, 0);

    Response first = roundTrip(port, getRequest("/game.json"));
    const std::string etag = first.headers["ETag"];
    ASSERT_EQ(first.status, 200);
    ASSERT_GE(etag.size(), 3u);
    EXPECT_EQ(etag.front(), '"');
    Response zipped = roundTrip(port, getRequest("/game.json", "Accept-Encoding: gzip\r\n"));
    const std::string zippedTag = zipped.headers["ETag"];
    ASSERT_EQ(zipped.headers["Content-Encoding"], "gzip");
    EXPECT_NE(zippedTag, etag) << "the compressed answer is another representation";

    const struct {
        const char* why;
        std::string headers;
        int status;
    } cases[] = {
        {"the tag it was given", "If-None-Match: " + etag + "\r\n", 304},
        {"a weak copy of the tag", "If-None-Match: W/" + etag + "\r\n", 304},
        {"the tag within a list", "If-None-Match: \"old\", " + etag + "\r\n", 304},
        {"any tag", "If-None-Match: *\r\n", 304},
        {"another tag", "If-None-Match: \"other\"\r\n", 200},
        {"the gzip tag for the plain answer", "If-None-Match: " + zippedTag + "\r\n", 200},
        {"the gzip tag for the gzip answer", "If-None-Match: " + zippedTag + "\r\nAccept-Encoding: gzip\r\n", 304},
        {"malformed list", "If-None-Match: nonsense\r\n", 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Response r = roundTrip(port, getRequest("/game.json", c.headers));
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.headers["Cache-Control"], "no-cache");
        if (c.status == 304) {
            EXPECT_EQ(r.body, "");
            EXPECT_FALSE(r.headers["ETag"].empty());
        } else {
            EXPECT_EQ(r.body.empty() ? "" : r.headers["ETag"].substr(0, 1), "\"");
        }
    }

    // A rebuild changes the tag: the old one now gets the new file.
    put(site + "/game.json", "{\"title\":\"Rebuilt\"}");
    Response changed = roundTrip(port, getRequest("/game.json", "If-None-Match: " + etag + "\r\n"));
    EXPECT_EQ(changed.status, 200);
    EXPECT_EQ(changed.body, "{\"title\":\"Rebuilt\"}");
    EXPECT_NE(changed.headers["ETag"], etag);
}

// The build's gzip copy beside a file is what a browser that takes gzip gets, untouched: here the
// copy holds a marker instead of a real gzip stream, so an answer compressed by the server itself
// would show. Tags, 304 and Range all follow the representation sent.
TEST_F(LocalWebServerTest, SendsTheBuildsGzipCopyAsItIs) {
    std::string script;
    for (int i = 0; i < 500; ++i)
        script += "export const value" + std::to_string(i) + " = " + std::to_string(i) + ";\n";
    const std::string marker = "precompressed copy of game.js";
    put(site + "/game.js", script);
    put(site + "/game.js.gz", marker);
    put(site + "/logo.png", std::string(5000, 'p'));
    put(site + "/logo.png.gz", marker); // images are never sent compressed
    // The copy is never older than its file; equal times, as a fast build writes them, count too.
    const auto built = fs::last_write_time(site + "/game.js");
    fs::last_write_time(site + "/game.js.gz", built);

    LocalWebServer server;
    const int port = startServer(server, site);
    ASSERT_GT(port, 0);
    const std::string gzipTag = roundTrip(port, getRequest("/game.js", "Accept-Encoding: gzip\r\n")).headers["ETag"];
    const std::string plainTag = roundTrip(port, getRequest("/game.js")).headers["ETag"];
    ASSERT_NE(gzipTag, plainTag);

    const std::string gz = "Accept-Encoding: gzip\r\n";
    const struct {
        const char* why;
        std::string target, headers;
        int status;
        std::string body, contentRange;
        bool gzip;
    } cases[] = {
        {"browser takes gzip", "/game.js", gz, 200, marker, "", true},
        {"browser does not", "/game.js", "", 200, script, "", false},
        {"gzip refused with q=0", "/game.js", "Accept-Encoding: gzip;q=0\r\n", 200, script, "", false},
        {"a Range of the copy", "/game.js", gz + "Range: bytes=0-12\r\n", 206, marker.substr(0, 13),
         "bytes 0-12/" + std::to_string(marker.size()), true},
        {"a Range of the file", "/game.js", "Range: bytes=0-12\r\n", 206, script.substr(0, 13),
         "bytes 0-12/" + std::to_string(script.size()), false},
        {"If-Range with the copy's tag", "/game.js", gz + "Range: bytes=-4\r\nIf-Range: " + gzipTag + "\r\n", 206,
         marker.substr(marker.size() - 4), "bytes " + std::to_string(marker.size() - 4) + "-" +
         std::to_string(marker.size() - 1) + "/" + std::to_string(marker.size()), true},
        {"If-Range with the file's tag: the whole copy", "/game.js",
         gz + "Range: bytes=-4\r\nIf-Range: " + plainTag + "\r\n", 200, marker, "", true},
        {"the copy's tag, gzip taken", "/game.js", gz + "If-None-Match: " + gzipTag + "\r\n", 304, "", "", false},
        {"the copy's tag, gzip not taken", "/game.js", "If-None-Match: " + gzipTag + "\r\n", 200, script, "", false},
        {"the file's tag, gzip taken", "/game.js", gz + "If-None-Match: " + plainTag + "\r\n", 200, marker, "", true},
        {"the file's tag, gzip not taken", "/game.js", "If-None-Match: " + plainTag + "\r\n", 304, "", "", false},
        {"an image beside a copy", "/logo.png", gz, 200, std::string(5000, 'p'), "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Response r = roundTrip(port, getRequest(c.target, c.headers));
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE(r.body == c.body) << "received " << r.body.size() << " bytes: " << r.body.substr(0, 40);
        EXPECT_EQ(r.headers["Content-Range"], c.contentRange);
        EXPECT_EQ(r.headers.count("Content-Encoding"), c.gzip ? 1u : 0u);
        if (c.target == "/game.js") {
            EXPECT_EQ(r.headers["Vary"], "Accept-Encoding");
        }
        if (c.status == 304) {
            EXPECT_EQ(r.headers["ETag"], c.headers.find(gzipTag) != std::string::npos ? gzipTag : plainTag);
        }
    }
    Response head = roundTrip(port, "HEAD /game.js HTTP/1.1\r\nAccept-Encoding: gzip\r\n\r\n");
    EXPECT_EQ(head.headers["Content-Length"], std::to_string(marker.size()));
    EXPECT_EQ(server.gzipCompressions(), 0u) << "the server compressed nothing itself";

    // game.js edited after the build: its copy is stale, and the server compresses the new text.
    fs::last_write_time(site + "/game.js", built + std::chrono::seconds(2));
    Response edited = roundTrip(port, getRequest("/game.js", gz));
    EXPECT_EQ(edited.headers["Content-Encoding"], "gzip");
    EXPECT_EQ(gunzip(edited.body), script);
    EXPECT_EQ(server.gzipCompressions(), 1u);
    // An empty copy is no gzip stream either.
    put(site + "/game.json.gz", "");
    fs::last_write_time(site + "/game.json.gz", fs::last_write_time(site + "/game.json") + std::chrono::seconds(2));
    Response json = roundTrip(port, getRequest("/game.json", gz));
    EXPECT_EQ(json.status, 200);
    EXPECT_EQ(json.body, "{\"title\":\"Game\"}");
}

TEST_F(LocalWebServerTest, AnswersRangeRequestsWithThePartAskedFor) {
    LocalWebServer server;
    const int port = startServer(server, site);
    ASSERT_GT(port, 0);
    const std::string glb = binaryBytes(3000); // scene.glb
    const std::string etag = roundTrip(port, getRequest("/scene.glb")).headers["ETag"];

    const struct {
        const char* why;
        std::string headers;
        int status;
        size_t first, count;       // the part expected for 200 and 206
        std::string contentRange;  // expected header, empty: none
    } cases[] = {
        {"first ten bytes", "Range: bytes=0-9\r\n", 206, 0, 10, "bytes 0-9/3000"},
        {"from an offset to the end", "Range: bytes=2990-\r\n", 206, 2990, 10, "bytes 2990-2999/3000"},
        {"last five bytes", "Range: bytes=-5\r\n", 206, 2995, 5, "bytes 2995-2999/3000"},
        {"end past the file is cut", "Range: bytes=100-999999\r\n", 206, 100, 2900, "bytes 100-2999/3000"},
        {"suffix longer than the file", "Range: bytes=-99999\r\n", 206, 0, 3000, "bytes 0-2999/3000"},
        {"the one last byte", "Range: bytes=2999-2999\r\n", 206, 2999, 1, "bytes 2999-2999/3000"},
        {"start past the end", "Range: bytes=3000-\r\n", 416, 0, 0, "bytes */3000"},
        {"several ranges: the whole file", "Range: bytes=0-1,5-6\r\n", 200, 0, 3000, ""},
        {"end before start: ignored", "Range: bytes=9-2\r\n", 200, 0, 3000, ""},
        {"another unit: ignored", "Range: items=0-9\r\n", 200, 0, 3000, ""},
        {"If-Range with the current tag", "Range: bytes=0-9\r\nIf-Range: " + etag + "\r\n", 206, 0, 10,
         "bytes 0-9/3000"},
        {"If-Range of an older file: the whole new one", "Range: bytes=0-9\r\nIf-Range: \"old\"\r\n", 200, 0, 3000,
         ""},
        {"a Range is answered from the file, not gzip", "Range: bytes=0-9\r\nAccept-Encoding: gzip\r\n", 206, 0, 10,
         "bytes 0-9/3000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Response r = roundTrip(port, getRequest("/scene.glb", c.headers));
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.headers["Content-Range"], c.contentRange);
        EXPECT_EQ(r.headers.count("Content-Encoding"), 0u);
        if (c.status == 416)
            continue;
        EXPECT_EQ(r.headers["Accept-Ranges"], "bytes");
        EXPECT_EQ(r.headers["Content-Type"], "model/gltf-binary");
        EXPECT_TRUE(r.body == glb.substr(c.first, c.count)) << "received " << r.body.size() << " bytes";
    }

    // A part from well inside a file larger than one send of the system.
    const std::string big = binaryBytes(3 * 1048576 + 17);
    Response part = roundTrip(port, getRequest("/big.bin", "Range: bytes=2000000-2999999\r\n"));
    EXPECT_EQ(part.status, 206);
    EXPECT_TRUE(part.body == big.substr(2000000, 1000000)) << "received " << part.body.size() << " bytes";
}

// The server answers a page request at once while many connections sit idle mid-request and
// large files trickle out to slow clients, some of them gzip-compressed: nothing holds up anybody
// else, and a large text's first gzip answer comes from the build's copy, so no server thread is
// busy compressing it meanwhile.
TEST_F(LocalWebServerTest, AnswersAtOnceWhileIdleAndSlowClientsAreConnected) {
    // 50 MB, written as a sparse file so the test does not write that much to disk.
    {
        const std::string large = site + "/large.glb";
        put(large, "");
        fs::resize_file(large, 50u * 1000 * 1000);
    }
    // 12 MB of text (small enough for the server to compress itself if it had to) and its copy.
    std::string level;
    for (int i = 0; level.size() < 12u * 1000 * 1000; ++i)
        level += "{\"object\":" + std::to_string(i) + ",\"position\":[" + std::to_string(i % 977) + ",0,1]},\n";
    put(site + "/level.json", level);
    const std::string levelGzip = orva::game::gzipCompress(level);
    ASSERT_GT(levelGzip.size(), 1000u * 1000) << "more than the readers can take in the test's time";
    put(site + "/level.json.gz", levelGzip);
    LocalWebServer server;
    const int port = startServer(server, site);
    ASSERT_GT(port, 0);

    std::vector<int> idle;
    for (int i = 0; i < 200; ++i) {
        const int fd = connectTo(port);
        ASSERT_GE(fd, 0) << "connection " << i;
        ASSERT_TRUE(sendText(fd, "GE")); // two bytes of a request that never ends
        idle.push_back(fd);
    }
    std::vector<std::unique_ptr<SlowReader>> readers;
    for (int i = 0; i < 3; ++i) {
        readers.push_back(std::make_unique<SlowReader>(port, "/large.glb", 100 * 1000));
        readers.push_back(std::make_unique<SlowReader>(port, "/level.json", 100 * 1000, "Accept-Encoding: gzip\r\n"));
    }
    ASSERT_TRUE(waitFor([&] {
        return std::all_of(readers.begin(), readers.end(), [](const auto& r) { return r->received() > 0; });
    }, 5.0)) << "the slow downloads did not start";

    const auto before = std::chrono::steady_clock::now();
    Response page = roundTrip(port, getRequest("/index.html"));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.body, "<html>home</html>");
    EXPECT_LT(seconds, 0.5) << "index.html took " << seconds << " s";
    // The downloads go on meanwhile (less than 10 s worth of data, 1 MB, so none is finished).
    for (const auto& reader : readers)
        EXPECT_LT(reader->received(), 1000u * 1000);
    EXPECT_EQ(server.gzipCompressions(), 0u);

    for (int fd : idle)
        close(fd);
}

// A client that sends its request a byte at a time keeps the connection busy but never finishes;
// the deadline is for the whole request, so the server closes it when the deadline passes, as it
// does a client that sends nothing at all. Meanwhile everybody else is served.
TEST_F(LocalWebServerTest, ClosesConnectionsWhoseRequestMissesTheDeadline) {
    LocalWebServer server;
    orva::game::ServerTimeouts timeouts;
    timeouts.requestSeconds = 1.0;
    server.setTimeouts(timeouts);
    const int port = startServer(server, site);
    ASSERT_GT(port, 0);

    const struct {
        const char* why;
        std::string first;    // sent at once
        std::string trickled; // then one byte every 50 ms
    } cases[] = {
        {"sends nothing", "", ""},
        {"trickles its header", "", getRequest("/index.html", std::string(1000, 'x') + ": y\r\n")},
        {"trickles the body of a GET", getRequest("/index.html", "Content-Length: 1000\r\n"), std::string(1000, 'b')},
        {"idles after an answer", getRequest("/game.json"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const auto start = std::chrono::steady_clock::now();
        const int fd = connectTo(port);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(sendText(fd, c.first));
        if (c.first.rfind("GET /game.json", 0) == 0) {
            EXPECT_EQ(readResponse(fd, false).status, 200);
        }
        // Meanwhile, a normal request is answered.
        EXPECT_EQ(roundTrip(port, getRequest("/game.json")).status, 200);

        // Until the server closes the connection; bounded by the case's bytes and by 5 s.
        bool closed = false;
        for (size_t i = 0; !closed && std::chrono::steady_clock::now() - start < std::chrono::seconds(5); ++i) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 50) > 0) {
                char byte;
                closed = recv(fd, &byte, 1, 0) <= 0;
                break;
            }
            if (i < c.trickled.size() && send(fd, &c.trickled[i], 1, MSG_NOSIGNAL) != 1)
                closed = true;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_TRUE(closed) << "still open after " << seconds << " s";
        EXPECT_GE(seconds, 0.9);
        EXPECT_LT(seconds, 3.0);
        close(fd);
    }
}
