#include "game/local_web_server.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>
#include <unordered_map>

#include <arpa/inet.h>
#include <fcntl.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "game/http.h"
#include "game/precompressed.h"
#include "io/file_utils.h"

// [SECTION] Sockets
// [SECTION] Request deadlines
// [SECTION] Answering requests
// [SECTION] Starting and stopping

namespace orva::game {

using io::setError;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kPortCount = 20;
// Event-driven threads: each serves many connections, so a handful covers a room full of phones.
// More than one, so that compressing a small file on its first request (large ones are compressed
// on a thread of the gzip cache's own) holds up only some of them.
constexpr unsigned kServerThreads = 4;

// [SECTION] Sockets

// Whatever the platform's socket library needs once per process; nothing on POSIX systems.
void ensureNetwork() {
    static const bool ready = [] { return true; }();
    (void)ready;
}

// This machine's IPv4 address on the local network: "connecting" a UDP socket sends nothing but
// makes the system choose the interface it would route through. The destination is a
// documentation address (TEST-NET-1) that never belongs to a real host. Empty when unknown.
std::string findLanAddress() {
    const int udp = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (udp < 0)
        return {};
    std::string address;
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(53);
    if (::inet_pton(AF_INET, "192.0.2.1", &remote.sin_addr) == 1 &&
        ::connect(udp, reinterpret_cast<const sockaddr*>(&remote), sizeof remote) == 0) {
        sockaddr_in local{};
        socklen_t length = sizeof local;
        char text[INET_ADDRSTRLEN] = {};
        if (::getsockname(udp, reinterpret_cast<sockaddr*>(&local), &length) == 0 &&
            ::inet_ntop(AF_INET, &local.sin_addr, text, sizeof text) && std::strcmp(text, "0.0.0.0") != 0)
            address = text;
    }
    ::close(udp);
    return address;
}

// The HTTP library decodes "%xx" in the path by default, and a decoded "%00" would end the C
// string it hands over early. The path is passed on as it came, and decoded by resolveTarget.
size_t keepPathEncoded(void*, MHD_Connection*, char* text) { return std::strlen(text); }

} // namespace

// [SECTION] Request deadlines

// The daemon of the HTTP library and the deadline of every open connection. The library closes a
// connection on which nothing moves; a client that trickles its request a byte at a time keeps it
// moving, so a watchdog thread closes connections whose request header is overdue.
struct LocalWebServer::Serving {
    struct Watch {
        int fd = -1; // our own duplicate of the connection's socket: its number cannot be reused
                     // by another connection while we may still shut it down
        bool waitingForRequest = true; // from the connection or the last answer to the next request
        bool shutDown = false;
        Clock::time_point deadline;
    };

    LocalWebServer* owner = nullptr;
    MHD_Daemon* daemon = nullptr;
    int listenFd = -1;
    Clock::duration requestTime{};

    std::mutex mutex; // guards everything below
    std::condition_variable wake;
    bool stopping = false;
    std::unordered_map<MHD_Connection*, Watch> watches;
    std::thread watchdog;

    // A connection opened or a response finished: its next request is due.
    void expectRequest(MHD_Connection* connection, int socketFd) {
        std::lock_guard<std::mutex> lock(mutex);
        auto found = watches.find(connection);
        if (found == watches.end()) {
            if (socketFd < 0)
                return;
            Watch watch;
            watch.fd = ::fcntl(socketFd, F_DUPFD_CLOEXEC, 0);
            if (watch.fd < 0)
                return; // out of descriptors: the library's idle time-out still applies
            found = watches.emplace(connection, watch).first;
        }
        found->second.waitingForRequest = true;
        found->second.deadline = Clock::now() + requestTime;
        wake.notify_one();
    }

    // The answer is on its way: no deadline until it has been sent (a large file to a slow phone
    // takes as long as it takes, as long as it keeps moving).
    void requestAnswered(MHD_Connection* connection) {
        std::lock_guard<std::mutex> lock(mutex);
        const auto found = watches.find(connection);
        if (found != watches.end())
            found->second.waitingForRequest = false;
    }

    void forget(MHD_Connection* connection) {
        std::lock_guard<std::mutex> lock(mutex);
        const auto found = watches.find(connection);
        if (found == watches.end())
            return;
        ::close(found->second.fd);
        watches.erase(found);
    }

    // Shuts overdue connections down; the library sees the end of the stream and closes them.
    void watch() {
        std::unique_lock<std::mutex> lock(mutex);
        while (!stopping) {
            const Clock::time_point now = Clock::now();
            Clock::time_point next = now + std::chrono::seconds(1);
            for (auto& [connection, w] : watches) {
                if (!w.waitingForRequest || w.shutDown)
                    continue;
                if (w.deadline <= now) {
                    ::shutdown(w.fd, SHUT_RDWR);
                    w.shutDown = true;
                } else {
                    next = std::min(next, w.deadline);
                }
            }
            wake.wait_until(lock, next);
        }
    }

    void closeAllWatches() {
        std::lock_guard<std::mutex> lock(mutex);
        for (auto& [connection, w] : watches)
            ::close(w.fd);
        watches.clear();
    }

    static void notifyConnection(void* cls, MHD_Connection* connection, void**, MHD_ConnectionNotificationCode code) {
        Serving* serving = static_cast<Serving*>(cls);
        if (code == MHD_CONNECTION_NOTIFY_STARTED) {
            const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
            serving->expectRequest(connection, info ? info->connect_fd : -1);
        } else if (code == MHD_CONNECTION_NOTIFY_CLOSED) {
            serving->forget(connection);
        }
    }

    static void requestCompleted(void* cls, MHD_Connection* connection, void**, MHD_RequestTerminationCode) {
        static_cast<Serving*>(cls)->expectRequest(connection, -1);
    }

    static MHD_Result accessHandler(void* cls, MHD_Connection* connection, const char* url, const char* method,
                                    const char*, const char*, size_t* uploadSize, void** requestState);
    MHD_Result answer(MHD_Connection* connection, const char* url);
};

// [SECTION] Answering requests

namespace {

std::string headerValue(MHD_Connection* connection, const char* name) {
    const char* value = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, name);
    return value ? value : "";
}

// Every answer may be cached but must be checked first, so a rebuild shows at the next reload.
void addCommonHeaders(MHD_Response* response, const char* contentType) {
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, contentType);
    MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, "no-cache");
}

MHD_Result queue(MHD_Connection* connection, unsigned status, MHD_Response* response) {
    if (!response)
        return MHD_NO; // out of memory: the library closes the connection
    const MHD_Result result = MHD_queue_response(connection, status, response);
    MHD_destroy_response(response);
    return result;
}

// Error answers name themselves in their body, so a person looking at the browser sees why.
MHD_Result queueError(MHD_Connection* connection, unsigned status, const char* reason) {
    MHD_Response* response = MHD_create_response_from_buffer(std::strlen(reason), const_cast<char*>(reason),
                                                             MHD_RESPMEM_PERSISTENT);
    if (response)
        addCommonHeaders(response, "text/plain; charset=utf-8");
    if (response && status == MHD_HTTP_METHOD_NOT_ALLOWED)
        MHD_add_response_header(response, MHD_HTTP_HEADER_ALLOW, "GET, HEAD");
    return queue(connection, status, response);
}

void releaseSharedBytes(void* holder) { delete static_cast<std::shared_ptr<const std::string>*>(holder); }

// A regular file opened for reading, with its version; -1 when there is none. Non-blocking first:
// a named pipe put where a file was would otherwise block the open.
int openRegularFile(const std::string& path, FileVersion* version) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    version->size = uint64_t(info.st_size);
    version->modifiedNs = int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return fd;
}

// The build's gzip copy of the file at `path` whose version is `original`, opened; -1 when there
// is none, it is empty (no gzip stream) or it is older than the file (the file was changed by hand
// after the build, and the copy would send what it held before).
int openPrecompressed(const std::string& path, const FileVersion& original, FileVersion* version) {
    const int fd = openRegularFile(path + std::string(kPrecompressedSuffix), version);
    if (fd >= 0 && (version->modifiedNs < original.modifiedNs || version->size == 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

MHD_Result LocalWebServer::Serving::accessHandler(void* cls, MHD_Connection* connection, const char* url,
                                                  const char* method, const char*, const char*, size_t* uploadSize,
                                                  void** requestState) {
    Serving* serving = static_cast<Serving*>(cls);
    // The first call comes with the header alone. An answer given then would make the library
    // close the connection after it (it cannot know what the unread body holds), so GET and HEAD
    // are answered on the next call, once the (empty) body has been read, and the connection stays
    // open for the next request. Other methods are refused at once: their body is never read.
    // The request's deadline ends with its answer, so a body trickled after a GET header is
    // bounded by it as well.
    static int headerSeen;
    if (!*requestState) {
        *requestState = &headerSeen;
        if (std::strcmp(method, MHD_HTTP_METHOD_GET) == 0 || std::strcmp(method, MHD_HTTP_METHOD_HEAD) == 0)
            return MHD_YES;
        serving->requestAnswered(connection);
        return queueError(connection, MHD_HTTP_METHOD_NOT_ALLOWED, "Method Not Allowed");
    }
    if (*uploadSize != 0) {
        *uploadSize = 0; // a body sent with GET means nothing here
        return MHD_YES;
    }
    serving->requestAnswered(connection);
    return serving->answer(connection, url);
}

// GET and HEAD: HEAD answers like GET, and the library leaves out the body.
MHD_Result LocalWebServer::Serving::answer(MHD_Connection* connection, const char* url) {
    std::string path;
    const int status = resolveTarget(url, owner->root(), &path);
    if (status == 403)
        return queueError(connection, MHD_HTTP_FORBIDDEN, "Forbidden");
    // Opened once and checked through the descriptor, so the file measured is the file sent even
    // when a rebuild replaces it meanwhile.
    FileVersion version;
    int fd = status == 200 ? openRegularFile(path, &version) : -1;
    if (fd < 0)
        return queueError(connection, MHD_HTTP_NOT_FOUND, "Not Found");
    const char* contentType = contentTypeForPath(path);
    const bool compressible = isCompressibleType(contentType);
    const bool takesGzip =
        compressible && acceptsGzip(headerValue(connection, MHD_HTTP_HEADER_ACCEPT_ENCODING));

    // The representation sent: the build's gzip copy when there is one, and then everything below
    // (its tag, a Range, the length) is about the copy's bytes.
    bool precompressed = false;
    if (takesGzip) {
        FileVersion copyVersion;
        const int copy = openPrecompressed(path, version, &copyVersion);
        if (copy >= 0) {
            ::close(fd);
            fd = copy;
            version = copyVersion;
            precompressed = true;
        }
    }

    // A Range asks for bytes of the representation; If-Range drops it when that changed.
    const std::string range = headerValue(connection, MHD_HTTP_HEADER_RANGE);
    const std::string ifRange = headerValue(connection, MHD_HTTP_HEADER_IF_RANGE);
    const bool useRange = !range.empty() && (ifRange.empty() || ifRange == entityTag(version, precompressed));

    // Without a copy the file is compressed here (once per version), but not for a Range: that
    // asks for bytes of the file as it is on disk.
    std::shared_ptr<const std::string> gzip;
    if (takesGzip && !precompressed && !useRange)
        gzip = owner->gzip_.get(path, version, fd);
    const std::string etag = entityTag(version, precompressed || gzip != nullptr);

    auto finish = [&](unsigned code, MHD_Response* response) {
        if (!response)
            return MHD_NO;
        addCommonHeaders(response, contentType);
        MHD_add_response_header(response, MHD_HTTP_HEADER_ETAG, etag.c_str());
        MHD_add_response_header(response, MHD_HTTP_HEADER_ACCEPT_RANGES, "bytes");
        if (compressible)
            MHD_add_response_header(response, MHD_HTTP_HEADER_VARY, "Accept-Encoding");
        if (gzip || precompressed)
            MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_ENCODING, "gzip");
        return queue(connection, code, response);
    };

    if (etagListMatches(headerValue(connection, MHD_HTTP_HEADER_IF_NONE_MATCH), etag)) {
        ::close(fd);
        gzip.reset(); // a 304 carries no Content-Encoding
        precompressed = false;
        return finish(MHD_HTTP_NOT_MODIFIED, MHD_create_response_from_buffer(0, nullptr, MHD_RESPMEM_PERSISTENT));
    }
    if (gzip) {
        ::close(fd);
        auto* holder = new std::shared_ptr<const std::string>(gzip);
        MHD_Response* response = MHD_create_response_from_buffer_with_free_callback_cls(
            gzip->size(), const_cast<char*>(gzip->data()), releaseSharedBytes, holder);
        if (!response)
            delete holder;
        return finish(MHD_HTTP_OK, response);
    }

    uint64_t first = 0, count = version.size;
    const RangeAnswer part = useRange ? parseRange(range, version.size, &first, &count) : RangeAnswer::Whole;
    if (part == RangeAnswer::Unsatisfiable) {
        ::close(fd);
        static const char kReason[] = "Range Not Satisfiable";
        MHD_Response* response = MHD_create_response_from_buffer(sizeof kReason - 1, const_cast<char*>(kReason),
                                                                 MHD_RESPMEM_PERSISTENT);
        if (!response)
            return MHD_NO;
        const std::string contentRange = "bytes */" + std::to_string(version.size);
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_RANGE, contentRange.c_str());
        addCommonHeaders(response, "text/plain; charset=utf-8");
        return queue(connection, MHD_HTTP_RANGE_NOT_SATISFIABLE, response);
    }
    // The library owns the descriptor from here and closes it with the response.
    MHD_Response* response = version.size == 0
                                 ? MHD_create_response_from_buffer(0, nullptr, MHD_RESPMEM_PERSISTENT)
                                 : MHD_create_response_from_fd_at_offset64(count, fd, first);
    if (version.size == 0 || !response)
        ::close(fd);
    if (part == RangeAnswer::Part && response) {
        const std::string contentRange = "bytes " + std::to_string(first) + "-" + std::to_string(first + count - 1) +
                                         "/" + std::to_string(version.size);
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_RANGE, contentRange.c_str());
        return finish(MHD_HTTP_PARTIAL_CONTENT, response);
    }
    return finish(MHD_HTTP_OK, response);
}

// [SECTION] Starting and stopping

LocalWebServer::LocalWebServer() = default;

LocalWebServer::~LocalWebServer() { stop(); }

bool LocalWebServer::start(const std::string& root, bool allowLan, int firstPort, std::string* error) {
    {
        std::lock_guard<std::mutex> lock(rootMutex_);
        root_ = root;
    }
    if (running_.load()) {
        if (lanMode_ == allowLan)
            return true;
        stop();
    }
    ensureNetwork();

    // Close-on-exec: a browser started from the editor must not inherit the listening socket and
    // keep the port busy after the editor has stopped serving.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        setError(error, "Could not create a network socket.");
        return false;
    }
    int one = 1;
    // Lets a restarted server take its port back while old connections linger in TIME_WAIT.
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(allowLan ? INADDR_ANY : INADDR_LOOPBACK);
    int bound = -1;
    for (long long port = firstPort; port < (long long)firstPort + kPortCount; ++port) {
        if (port < 1 || port > 65535) // port 0 would let the system pick any port
            continue;
        address.sin_port = htons(uint16_t(port));
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            bound = int(port);
            break;
        }
    }
    // A long backlog: a page opens several connections at once, and a full queue would make the
    // system drop connections and the browser retry them a second later.
    if (bound < 0 || ::listen(fd, SOMAXCONN) != 0 || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK) != 0) {
        ::close(fd);
        setError(error, "No free port between " + std::to_string(firstPort) + " and " +
                            std::to_string((long long)firstPort + kPortCount - 1) + ".");
        return false;
    }

    auto serving = std::make_unique<Serving>();
    serving->owner = this;
    serving->listenFd = fd;
    serving->requestTime = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(std::max(0.0, timeouts_.requestSeconds)));
    try {
        serving->watchdog = std::thread(&Serving::watch, serving.get());
    } catch (const std::system_error&) {
        ::close(fd);
        setError(error, "Could not start the web server thread.");
        return false;
    }
    // Event loops on epoll in a small pool of threads; the inter-thread channel lets stop() take
    // the listening socket back before the daemon ends.
    serving->daemon = MHD_start_daemon(
        MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_USE_ITC, 0, nullptr, nullptr, &Serving::accessHandler,
        serving.get(), MHD_OPTION_LISTEN_SOCKET, fd, MHD_OPTION_THREAD_POOL_SIZE, kServerThreads,
        MHD_OPTION_CONNECTION_TIMEOUT, timeouts_.idleSeconds, MHD_OPTION_UNESCAPE_CALLBACK, &keepPathEncoded,
        nullptr, MHD_OPTION_NOTIFY_CONNECTION, &Serving::notifyConnection, serving.get(),
        MHD_OPTION_NOTIFY_COMPLETED, &Serving::requestCompleted, serving.get(), MHD_OPTION_END);
    if (!serving->daemon) {
        {
            std::lock_guard<std::mutex> lock(serving->mutex);
            serving->stopping = true;
        }
        serving->wake.notify_one();
        serving->watchdog.join();
        ::close(fd);
        setError(error, "Could not start the web server thread.");
        return false;
    }

    serving_ = std::move(serving);
    port_ = bound;
    lanMode_ = allowLan;
    lanAddress_ = allowLan ? findLanAddress() : std::string();
    running_.exchange(true);
    return true;
}

void LocalWebServer::stop() {
    if (!running_.load())
        return;
    // The listening socket comes back to us first, so it is closed exactly once, by us.
    const MHD_socket listening = MHD_quiesce_daemon(serving_->daemon);
    MHD_stop_daemon(serving_->daemon); // closes the connections; their watches go with them
    if (listening != MHD_INVALID_SOCKET)
        ::close(listening);
    {
        std::lock_guard<std::mutex> lock(serving_->mutex);
        serving_->stopping = true;
    }
    serving_->wake.notify_one();
    serving_->watchdog.join();
    serving_->closeAllWatches();
    serving_.reset();
    running_.exchange(false);
}

std::string LocalWebServer::root() const {
    std::lock_guard<std::mutex> lock(rootMutex_);
    return root_;
}

std::string LocalWebServer::localUrl() const {
    if (!running_.load())
        return {};
    return "http://127.0.0.1:" + std::to_string(port_) + "/";
}

std::string LocalWebServer::lanUrl() const {
    if (!running_.load())
        return {};
    if (!lanMode_ || lanAddress_.empty())
        return {};
    return "http://" + lanAddress_ + ":" + std::to_string(port_) + "/";
}

} // namespace orva::game
